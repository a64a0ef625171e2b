/*
 * Builds a labelled evaluation set of synthetic 640 x 480 frames: faces found in sample photos are
 * scaled and placed in the frame, then cut-out hand photos are pasted onto them in listed poses.
 * Every pose is made with each hand, optionally with jittered retakes and with the face at several
 * distances. find_faces detects and landmarks the faces once, cut_out separates each hand from its
 * wall, and frame_face and paste_hand compose each frame. paste_hand uses the face mesh to aim,
 * turn, scale and light the hand. build_set ties these together and gives each clip a name built
 * from the face, pose and hand.
 */
#include "eval_set.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>

#include "gesture.h"
#include "models.h"

namespace morvo::evaluation {

namespace fs = std::filesystem;
using detector::Point;

namespace {

constexpr int kWidth = 640, kHeight = 480;
// The face width as a share of the frame width: 0.27 x 640 = 172.8 px.
constexpr float kWorkingShare = 0.27f;
// The faces of the distance clips, down to 0.08 x 640, about 51 px wide.
constexpr float kDistanceShares[] = {0.30f, 0.20f, 0.12f, 0.08f};

// ---- the faces ------------------------------------------------------------

// Face-mesh landmarks that poses aim at, on the image's left side of the
// face (the person's right); `mirror` gives the same place on the other side.
enum Landmark : int {
    kUpperLipInner = 13,
    kLowerLipInner = 14,
    kLowerLip = 17,
    kMouthCorner = 61,
    kChin = 152,
    kChinSide = 176,
    kJaw = 172,
    kFaceEdgeAtEar = 234,
    kTemple = 21,
    kNoseBridge = 168,
    kUpperLip = 0,
    kForehead = 10,
};

// Each pair links a landmark with its counterpart; any landmark not listed, such as the lips on
// the face's middle line, maps to itself.
int mirror(int landmark) {
    static const std::map<int, int> pairs = {{61, 291}, {176, 400}, {172, 397}, {234, 454}, {21, 251}};
    for (const auto& [l, r] : pairs) {
        if (landmark == l) return r;
        if (landmark == r) return l;
    }
    return landmark;
}

struct FaceShot {
    std::string name;
    cv::Mat photo;
    std::vector<cv::Point2f> mesh;  // photo pixels
    // The distance between the two face edges at the ears, so the mesh must reach landmark 454.
    float width() const { return cv::norm(mesh[kFaceEdgeAtEar] - mesh[mirror(kFaceEdgeAtEar)]); }
    cv::Point2f centre() const {
        // The mean of both face edges, the chin and the forehead.
        return (mesh[kFaceEdgeAtEar] + mesh[mirror(kFaceEdgeAtEar)] + mesh[kChin] + mesh[kForehead]) / 4;
    }
};

// Faces left out: their own hand is already at their head.
bool left_out(const std::string& name) {
    static const char* const kLeftOut[] = {"sample2-3", "sample3-1", "sample4-1"};
    return std::find(std::begin(kLeftOut), std::end(kLeftOut), name) != std::end(kLeftOut);
}

std::vector<FaceShot> find_faces(const fs::path& photos, const fs::path& models) {
    detector::FaceDetector detector(models / "face_detection_full_range.onnx", detector::FaceRange::kFull);
    detector::FaceLandmarker landmarker(models / "face_landmark.onnx");
    std::vector<FaceShot> shots;
    // Reads sample1.jpg to sample6.jpg; a missing photo throws rather than giving a smaller set.
    for (int i = 1; i <= 6; ++i) {
        const std::string stem = "sample" + std::to_string(i);
        const cv::Mat photo = cv::imread((photos / (stem + ".jpg")).string());
        if (photo.empty()) throw std::runtime_error("missing photo " + (photos / (stem + ".jpg")).string());
        auto faces = detector.detect(photo);
        // Numbered from left to right, so the names stay put.
        std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.box.x < b.box.x; });
        // Counts every detected face, including the ones skipped below, so a face's number depends
        // only on its place from the left.
        int n = 0;
        for (const auto& face : faces) {
            const auto mesh = landmarker.detect(photo, detector::face_landmark_roi(face));
            const std::string name = stem + "-" + std::to_string(++n);
            // A mesh whose presence is below 0.9 is dropped.
            if (mesh.presence < 0.9f || left_out(name)) continue;
            FaceShot shot{name, photo, {}};
            for (const auto& p : mesh.landmarks) shot.mesh.emplace_back(p.x, p.y);
            shots.push_back(std::move(shot));
        }
    }
    return shots;
}

// ---- the hands ----------------------------------------------------------------

enum class HandPhoto { kFist, kIndexBent, kIndexUp };

struct HandCut {
    cv::Mat bgr;
    cv::Mat alpha;  // CV_32F, 0 to 1
};

constexpr float kHandPhotoWidth = 240;
// The fade starts at row 440 and reaches zero 70 rows later, at row 510.
constexpr int kForearmFade = 440;  // photo row  // the hand across its knuckles, photo pixels

// Points on the hand photos (480 x 640 pixels).
const cv::Point2f kFistKnuckle{250, 262}, kFistFront{245, 340};
const cv::Point2f kBentFingerSide{300, 215}, kBentFingerTop{255, 198};
const cv::Point2f kIndexTip{220, 102}, kIndexMiddle{218, 180}, kCurledKnuckles{265, 300};

// The hand without the wall: pixels whose colour (not brightness, so the
// hand's shadow stays out) differs from the wall's.
HandCut cut_out(const cv::Mat& photo) {
    cv::Mat lab;
    cv::cvtColor(photo, lab, cv::COLOR_BGR2Lab);
    // The wall colour is the mean of the top 40 rows, which must show only wall.
    const cv::Scalar wall = cv::mean(lab(cv::Rect(0, 0, photo.cols, 40)));
    cv::Mat mask(photo.size(), CV_8U);
    for (int y = 0; y < lab.rows; ++y)
        for (int x = 0; x < lab.cols; ++x) {
            const auto& v = lab.at<cv::Vec3b>(y, x);
            // Only the a and b channels count: a pixel 6 and 8 away from the wall's colour is 10
            // away and belongs to the hand; lightness differences such as shadow are ignored.
            const double da = v[1] - wall[1], db = v[2] - wall[2];
            mask.at<uchar>(y, x) = std::hypot(da, db) > 9 ? 255 : 0;
        }
    // Opening removes small specks, then closing bridges the gaps left in the hand.
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {15, 15}));
    // The hand is the largest piece; holes in it are filled.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    mask.setTo(0);
    cv::drawContours(mask, contours, static_cast<int>(largest - contours.begin()), cv::Scalar(255), cv::FILLED);
    // Shrunk by a pixel before blurring, so the softened edge falls inside the outline.
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3}));
    HandCut cut{photo, {}};
    mask.convertTo(cut.alpha, CV_32F, 1 / 255.0);
    cv::GaussianBlur(cut.alpha, cut.alpha, {5, 5}, 0);
    // The forearm fades out before the photo's edge, where the wall is in shadow.
    for (int y = kForearmFade; y < cut.alpha.rows; ++y)
        cut.alpha.row(y) *= std::max(0.0, 1 - (y - kForearmFade) / 70.0);
    return cut;
}

// ---- the poses ----------------------------------------------------------------

struct Pose {
    const char* category;
    const char* variant;
    HandPhoto hand;
    cv::Point2f hand_point;  // on the hand photo
    int target;              // face landmark the point is put on
    cv::Point2f offset;      // from the landmark, face widths (x towards the face's far side, y down)
    float degrees;           // the hand turned clockwise, as it would be on the image's left
    float size = 1;          // times the usual hand size
    bool tip_behind_lip = false;
    bool bottle = false;
    // A rest by the mouth: the hand is moved away from the lips until it
    // leaves them clear in the picture, as a resting hand does.
    bool clear_of_lips = false;
    // The hand shown from its other side, its index finger towards the face.
    bool index_inside = false;
};

// The label of each category; build_set looks poses up here by name and throws for a category not
// listed.
const std::vector<Category>& all_categories() {
    static const std::vector<Category> list = {
        {"fingertip at the lips", Label::kBiting},
        {"fingertip between the teeth", Label::kBiting},
        {"side of a finger at the mouth", Label::kBiting},
        {"knuckle at the mouth", Label::kBiting},
        {"nothing near the face", Label::kNotBiting},
        {"chin resting on a hand", Label::kNotBiting},
        {"jaw resting on a hand", Label::kNotBiting},
        {"thinking pose", Label::kNotBiting},
        {"phone at the ear", Label::kNotBiting},
        {"drinking from a bottle", Label::kNotBiting},
        {"hand raised beside the face", Label::kNotBiting},
        {"glasses adjusted", Label::kNotBiting},
        {"fingertip at the temple", Label::kNotBiting},
        {"finger across the lips", Label::kAmbiguous},
        {"hand over the mouth", Label::kAmbiguous},
    };
    return list;
}

const std::vector<Pose>& poses() {
    using H = HandPhoto;
    // Fields in order: category, variant, hand photo, hand point, target, offset, degrees, size,
    // tip_behind_lip, bottle, clear_of_lips, index_inside; the temple pose, for one, sets only the
    // last one true.
    static const std::vector<Pose> list = {
        {"fingertip at the lips", "centre", H::kIndexUp, kIndexTip, kLowerLipInner, {0, 0.01f}, -10},
        {"fingertip at the lips", "corner", H::kIndexUp, kIndexTip, kMouthCorner, {0.02f, 0}, 15},
        {"fingertip at the lips", "slanted", H::kIndexUp, kIndexTip, kLowerLip, {0.03f, -0.02f}, -35},
        {"fingertip between the teeth", "centre", H::kIndexUp, kIndexTip, kUpperLipInner, {0, 0}, 0, 1, true},
        {"fingertip between the teeth", "side", H::kIndexUp, kIndexTip, kMouthCorner, {0.05f, 0}, 20, 1, true},
        {"side of a finger at the mouth", "level", H::kIndexBent, kBentFingerSide, kLowerLipInner, {0, 0}, 0},
        {"side of a finger at the mouth", "turned", H::kIndexBent, kBentFingerSide, kMouthCorner, {0.03f, 0}, -25},
        {"knuckle at the mouth", "upright", H::kFist, kFistKnuckle, kLowerLipInner, {0, 0}, 0},
        {"knuckle at the mouth", "tilted", H::kFist, kFistKnuckle, kLowerLipInner, {0, 0}, 30},
        {"nothing near the face", "hand low", H::kIndexUp, kIndexTip, kChin, {0.2f, 0.9f}, 0},
        {"chin resting on a hand", "fist", H::kFist, kFistKnuckle, kChin, {0, -0.01f}, 0, 1, false, false, true},
        {"chin resting on a hand", "fingers", H::kIndexBent, kBentFingerTop, kChin, {0, -0.01f}, 0, 1, false, false,
         true},
        {"jaw resting on a hand", "fist", H::kFist, kFistKnuckle, kJaw, {-0.04f, 0.05f}, -35, 1, false, false, true},
        {"jaw resting on a hand", "fingers", H::kIndexBent, kBentFingerTop, kJaw, {-0.04f, 0.05f}, -40, 1, false, false,
         true},
        {"thinking pose", "", H::kIndexUp, kCurledKnuckles, kChinSide, {-0.06f, 0.03f}, -20, 1, false, false, true},
        {"phone at the ear", "", H::kFist, kFistFront, kFaceEdgeAtEar, {-0.05f, 0.05f}, -15},
        {"drinking from a bottle", "", H::kFist, kFistFront, kLowerLip, {0, 0.75f}, 0, 1, false, true},
        {"hand raised beside the face", "", H::kIndexUp, kIndexTip, kFaceEdgeAtEar, {-0.6f, -0.3f}, 0},
        {"glasses adjusted", "", H::kIndexUp, kIndexTip, kNoseBridge, {0, 0}, -40},
        {"fingertip at the temple", "", H::kIndexUp, kIndexTip, kTemple, {0.02f, 0}, 20, 1, false, false, false, true},
        {"finger across the lips", "", H::kIndexUp, kIndexMiddle, kLowerLipInner, {0, -0.01f}, 85},
        {"hand over the mouth", "", H::kFist, kFistFront, kLowerLipInner, {0, 0}, 0, 1.15f},
    };
    return list;
}

constexpr float kHandPerFace = 0.68f;  // hand width across the knuckles per face width

// ---- composing a frame ------------------------------------------------------------

struct Framed {
    cv::Mat frame;
    std::vector<cv::Point2f> mesh;  // frame pixels
    float face_width;
    float roll;  // radians, the face's tilt in the frame
};

// The photo scaled so the face is `share` of the frame width, its centre
// moved by `shift` pixels from the frame's middle.
Framed frame_face(const FaceShot& shot, float share, cv::Point2f shift) {
    // For a face 400 px wide in its photo, k = 0.27 x 640 / 400 = 0.432.
    const double k = share * kWidth / shot.width();
    cv::Mat scaled;
    // Area interpolation when shrinking, linear when enlarging.
    cv::resize(shot.photo, scaled, cv::Size(), k, k, k < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    const cv::Point2f c = shot.centre() * k;
    // Moves the scaled face centre to the frame's middle plus the shift.
    const cv::Point2f t = cv::Point2f(kWidth / 2.0f, kHeight / 2.0f) + shift - c;
    const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, t.x, 0, 1, t.y);
    Framed f;
    // Parts of the frame the photo does not reach are filled with reflected picture instead of
    // black.
    cv::warpAffine(scaled, f.frame, m, cv::Size(kWidth, kHeight), cv::INTER_LINEAR, cv::BORDER_REFLECT101);
    for (const auto& p : shot.mesh) f.mesh.push_back(p * k + t);
    f.face_width = shot.width() * k;
    const cv::Point2f across = f.mesh[mirror(kFaceEdgeAtEar)] - f.mesh[kFaceEdgeAtEar];
    // 0 for a level face; positive when the face's far edge sits lower in the image.
    f.roll = std::atan2(across.y, across.x);
    return f;
}

double grey_mean(const cv::Mat& bgr, const cv::Mat& mask) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey, mask)[0];
}

// The lips with a margin around them, which a resting hand leaves clear.
constexpr float kLipsMargin = 0.1f;  // lip widths
constexpr float kClearStep = 0.02f;  // face widths
constexpr int kClearSteps = 15;

// Detector Lips are built from the mesh; the outline is filled, then widened by a tenth of the lip
// width, at least 1 px: lips 50 px wide give a margin of 5 and an 11 x 11 ellipse.
cv::Mat lips_zone(const Framed& f) {
    std::vector<Point> mesh;
    for (const auto& p : f.mesh) mesh.push_back({p.x, p.y});
    const detector::Lips lips = detector::lips_from_mesh(mesh);
    std::vector<cv::Point> outline;
    for (const auto& p : lips.outline) outline.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::Mat zone = cv::Mat::zeros(f.frame.size(), CV_8U);
    cv::fillPoly(zone, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(255));
    const int margin = std::max(1, cvRound(kLipsMargin * lips.width));
    cv::dilate(zone, zone, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * margin + 1, 2 * margin + 1}));
    return zone;
}

bool touches(const cv::Mat& alpha, const cv::Mat& zone) {
    double most = 0;
    // The hand touches the zone when its strongest alpha inside it exceeds one half.
    cv::minMaxLoc(alpha, nullptr, &most, nullptr, nullptr, zone);
    return most > 0.5;
}

void paste_hand(Framed& f, const HandCut& hand, const Pose& pose, bool mirrored) {
    // The photographed hand, as it is, goes on the image's left of the face
    // (its index finger on the outer side); mirrored, on the right. A pose
    // with the index finger inside swaps the two.
    const float side = mirrored ? -1.0f : 1.0f;
    // Face axes: x across the face towards its far side, y down the face.
    const cv::Point2f ax(std::cos(f.roll), std::sin(f.roll)), ay(-std::sin(f.roll), std::cos(f.roll));
    // The left hand aims at the counterpart of the pose's landmark.
    const int target = mirrored ? mirror(pose.target) : pose.target;
    // The offset is in face widths along the face's own axes, with x turned round for the other
    // hand.
    cv::Point2f where = f.mesh[target] + (ax * (side * pose.offset.x) + ay * pose.offset.y) * f.face_width;
    cv::Point2f point = pose.hand_point;
    cv::Mat bgr = hand.bgr, alpha = hand.alpha;
    // Flipped when exactly one of mirrored and index_inside holds; the hand point is flipped with
    // it.
    if (mirrored != pose.index_inside) {
        cv::flip(hand.bgr, bgr, 1);
        cv::flip(hand.alpha, alpha, 1);
        point.x = hand.bgr.cols - 1 - point.x;
    }
    // The knuckles, 240 px wide in the photo, become 0.68 face widths: with a face 172.8 px wide
    // and size 1, k is about 0.49.
    const float k = kHandPerFace * pose.size * f.face_width / kHandPhotoWidth;
    // The turn is reversed for the left hand, then the face's roll is added to it.
    const float r = side * pose.degrees * std::numbers::pi_v<float> / 180 + f.roll;
    const float c = k * std::cos(r), s = k * std::sin(r);
    // hand photo -> frame: where + k R (p - point)
    auto placed = [&](cv::Point2f at) {
        // Maps the hand point onto `at`, rotated by r and scaled by k.
        return cv::Mat((cv::Mat_<double>(2, 3) << c, -s, at.x - (c * point.x - s * point.y), s, c,
                        at.y - (s * point.x + c * point.y)));
    };
    cv::Mat m = placed(where), a;
    cv::warpAffine(alpha, a, m, f.frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    if (pose.clear_of_lips) {
        const cv::Mat lips = lips_zone(f);
        const cv::Point2f mouth = (f.mesh[kMouthCorner] + f.mesh[mirror(kMouthCorner)]) / 2;
        const cv::Point2f away = (where - mouth) / cv::norm(where - mouth);
        // Moves the hand out from the mouth's centre in steps of 0.02 face widths, at most 15
        // steps or 0.3 face widths, stopping at the first placement that leaves the lips' zone
        // clear.
        for (int step = 1; step <= kClearSteps && touches(a, lips); ++step) {
            m = placed(where + away * (step * kClearStep * f.face_width));
            cv::warpAffine(alpha, a, m, f.frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        }
    }
    cv::Mat warped;
    // The colour is warped with the final matrix, so it lines up with the alpha.
    cv::warpAffine(bgr, warped, m, f.frame.size(), cv::INTER_AREA, cv::BORDER_CONSTANT);

    // The hand photo is lit brighter than most faces: match the face's light.
    cv::Mat face_mask = cv::Mat::zeros(f.frame.size(), CV_8U);
    std::vector<cv::Point> outline;
    for (const auto& p : f.mesh) outline.emplace_back(p);
    std::vector<cv::Point> hull;
    cv::convexHull(outline, hull);
    // The convex hull of the whole mesh stands for the face.
    cv::fillConvexPoly(face_mask, hull, cv::Scalar(255));
    cv::Mat hand_mask;
    cv::threshold(a, hand_mask, 0.5, 255, cv::THRESH_BINARY);
    hand_mask.convertTo(hand_mask, CV_8U);
    // For a face averaging 90 and a hand averaging 150, the hand is scaled by 0.6; the gain stays
    // between 0.35 and 1.1, and the max keeps an empty hand mask from dividing by zero.
    const double gain =
        std::clamp(grey_mean(f.frame, face_mask) / std::max(1.0, grey_mean(warped, hand_mask)), 0.35, 1.1);

    // The frame as it was before the hand, kept so that part of the mouth can be put back over the
    // fingertip.
    const cv::Mat before = pose.tip_behind_lip ? f.frame.clone() : cv::Mat();
    if (pose.bottle) {
        // A green glass bottle from the lips down into the fist.
        const cv::Point2f lip = f.mesh[kLowerLip];
        const float w = f.face_width;
        // The outline runs from a neck at the lower lip down to a body 0.28 face widths wide that
        // ends 1.2 face widths below the lip, all along the face's axes.
        std::vector<cv::Point> body = {lip + ax * (-0.05f * w), lip + ax * (0.05f * w),
                                       lip + ax * (0.06f * w) + ay * (0.2f * w), lip + ax * (0.14f * w) + ay * (0.35f * w),
                                       lip + ax * (0.14f * w) + ay * (1.2f * w), lip + ax * (-0.14f * w) + ay * (1.2f * w),
                                       lip + ax * (-0.14f * w) + ay * (0.35f * w), lip + ax * (-0.06f * w) + ay * (0.2f * w)};
        cv::fillPoly(f.frame, std::vector<std::vector<cv::Point>>{body}, cv::Scalar(40, 90, 30), cv::LINE_AA);
        cv::line(f.frame, lip + ax * (0.07f * w) + ay * (0.4f * w), lip + ax * (0.07f * w) + ay * (1.1f * w),
                 cv::Scalar(150, 200, 140), std::max(1, static_cast<int>(0.02f * w)), cv::LINE_AA);
    }
    cv::Mat frame_f, hand_f, a3;
    f.frame.convertTo(frame_f, CV_32FC3);
    warped.convertTo(hand_f, CV_32FC3, gain);
    cv::merge(std::vector<cv::Mat>{a, a, a}, a3);
    // Alpha blend: each pixel mixes frame and hand in the proportion of the hand's alpha.
    frame_f = frame_f.mul(cv::Scalar::all(1) - a3) + hand_f.mul(a3);
    // Values outside 0 to 255 are clamped by the conversion.
    frame_f.convertTo(f.frame, CV_8UC3);

    if (pose.tip_behind_lip) {
        // The upper lip and teeth lie over the fingertip again.
        const cv::Point2f lip = (f.mesh[kUpperLip] + f.mesh[kUpperLipInner]) / 2;
        cv::Mat lip_mask = cv::Mat::zeros(f.frame.size(), CV_8U);
        const float lip_width = cv::norm(f.mesh[kMouthCorner] - f.mesh[mirror(kMouthCorner)]);
        // Centred on the upper lip when the tip aims between its inner edge and the teeth;
        // otherwise halfway between the upper lip and the target, the mouth corner for the side
        // variant.
        const cv::Point2f at = target == kUpperLipInner ? lip : (lip + f.mesh[target]) / 2;
        cv::ellipse(lip_mask, at, cv::Size2f(0.35f * lip_width, 0.25f * lip_width), f.roll * 180 / std::numbers::pi,
                    0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
        // Inside the ellipse the pixels from before the hand return, so the fingertip appears to
        // sit behind the lip.
        before.copyTo(f.frame, lip_mask);
    }
}

}  // namespace

const std::vector<Category>& categories() { return all_categories(); }

float working_share() { return kWorkingShare; }

std::vector<Clip> build_set(const fs::path& photos, const fs::path& models, const SetOptions& options) {
    auto faces = find_faces(photos, models);
    // A max_faces of zero or less keeps every face.
    if (options.max_faces > 0 && static_cast<int>(faces.size()) > options.max_faces) faces.resize(options.max_faces);
    // Each hand photo is cut out once and shared by every clip.
    const std::map<HandPhoto, HandCut> hands = {
        {HandPhoto::kFist, cut_out(cv::imread((photos / "hand-fist.jpg").string()))},
        {HandPhoto::kIndexBent, cut_out(cv::imread((photos / "hand-index-bent.jpg").string()))},
        {HandPhoto::kIndexUp, cut_out(cv::imread((photos / "hand-index-up.jpg").string()))},
    };
    auto label_of = [](const std::string& category) {
        for (const auto& c : all_categories())
            if (category == c.name) return c.label;
        throw std::logic_error("no category " + category);
    };

    std::vector<Clip> clips;
    int n = 0;
    for (const auto& face : faces) {
        // The face sits a little off the middle, differently for each face.
        const cv::Point2f shift((n % 3 - 1) * 30.0f, (n % 2) * 20.0f - 10);
        ++n;
        const Framed alone = frame_face(face, kWorkingShare, shift);
        // The clip of the face alone is left out whenever only certain clips are asked for.
        if (options.only.empty())
            clips.push_back({"nothing near the face", Label::kNotBiting, face.name + " alone", kWorkingShare, alone.frame,
                             std::nullopt});
        for (const auto& pose : poses())
            for (const bool mirrored : {false, true}) {
                std::string name = face.name + " " + pose.category;
                // An empty variant adds nothing to the name.
                if (*pose.variant) name += std::string(", ") + pose.variant;
                name += mirrored ? ", left hand" : ", right hand";
                if (!options.only.empty() && !options.only.count(name)) continue;
                // The Framed copy would share the pixels of `alone`, so the frame is cloned before
                // the hand is pasted.
                Framed f = alone;
                f.frame = alone.frame.clone();
                paste_hand(f, hands.at(pose.hand), pose, mirrored);
                clips.push_back({pose.category, label_of(pose.category), name, kWorkingShare, f.frame, std::nullopt});
                // Seeded from the name, so a clip's retakes repeat from one build to the next,
                // though std::hash may differ between standard libraries.
                std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(name)));
                auto within = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
                // Each retake jitters the offset by up to 0.03 face widths, the turn by up to 10
                // degrees, the size by up to 7 %, the face share by up to 10 % and the placement
                // by up to 40 by 30 px; its last field names the clip it retakes.
                for (int take = 1; take <= options.retakes; ++take) {
                    Pose again = pose;
                    again.offset += cv::Point2f(within(-0.03f, 0.03f), within(-0.03f, 0.03f));
                    again.degrees += within(-10, 10);
                    again.size *= within(0.93f, 1.07f);
                    const float share = kWorkingShare * within(0.9f, 1.1f);
                    Framed g = frame_face(face, share, shift + cv::Point2f(within(-40, 40), within(-30, 30)));
                    paste_hand(g, hands.at(pose.hand), again, mirrored);
                    clips.push_back({pose.category, label_of(pose.category), name + ", again " + std::to_string(take),
                                     share, g.frame, name});
                }
            }
        // Distance clips are made only when asked for and when no filter is given.
        if (!options.distances || !options.only.empty()) continue;
        for (const float share : kDistanceShares) {
            // The shift scales with the share, so a smaller face stays just as far off the middle
            // in proportion.
            Framed f = frame_face(face, share, shift * (share / kWorkingShare));
            // A share of 0.08 gives " at 8 %".
            const std::string at = " at " + std::to_string(static_cast<int>(std::lround(share * 100))) + " %";
            // Cloned before pasting, since paste_hand changes f.frame in place.
            clips.push_back({"nothing near the face", Label::kNotBiting, face.name + " alone" + at, share, f.frame.clone(),
                             std::nullopt});
            // The first pose in the list, the fingertip at the lips, centre, with the right hand.
            paste_hand(f, hands.at(HandPhoto::kIndexUp), poses().front(), false);
            clips.push_back({"fingertip at the lips", Label::kBiting, face.name + " fingertip" + at, share, f.frame,
                             std::nullopt});
        }
    }
    return clips;
}

}  // namespace morvo::evaluation
