#include "models.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

#include "depthwise_conv.h"
#include "thresholds.h"

namespace morvo::detector {

namespace {

constexpr int kShortFaceInput = 128, kFullFaceInput = 192, kPalmInput = 192, kHandInput = 224, kMeshInput = 192;
constexpr int kFaceKeypoints = 6, kPalmKeypoints = 7;
constexpr int kRightEyeKeypoint = 0, kLeftEyeKeypoint = 1, kMouthKeypoint = 3;
constexpr int kMeshLandmarks = 468;
constexpr int kWrist = 0, kMiddleFingerBase = 2;  // palm detection keypoints
// Hand landmarks: the wrist and the knuckles at the base of each finger.
constexpr int kHandWrist = 0, kIndexBase = 5, kMiddleBase = 9, kRingBase = 13, kLittleBase = 17;

cv::dnn::Net load(const std::filesystem::path& model) {
    use_fast_depthwise_convolution();
    cv::dnn::Net net = cv::dnn::readNetFromONNX(model.string());
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

// The named outputs, in the order asked for.
std::vector<cv::Mat> run(cv::dnn::Net& net, const cv::Mat& blob, const std::vector<cv::String>& outputs) {
    net.setInput(blob);
    std::vector<cv::Mat> outs;
    net.forward(outs, outputs);
    return outs;
}

// Runs a single-shot detector and keeps its best non-overlapping boxes.
std::vector<Detection> detect_boxes(cv::dnn::Net& net, const cv::Mat& blob, const std::vector<cv::String>& outputs,
                                    const std::vector<Anchor>& anchors, int input, int keypoints, float min_score,
                                    float max_iou) {
    const auto outs = run(net, blob, outputs);
    return non_max_suppression(
        decode_detections(outs[0].ptr<float>(), outs[1].ptr<float>(), anchors, input, keypoints, min_score), max_iou);
}

float normalize_angle(float a) {
    const float two_pi = 2 * std::numbers::pi_v<float>;
    return a - two_pi * std::floor((a + std::numbers::pi_v<float>) / two_pi);
}

}  // namespace

float upright_rotation(Point wrist, Point middle_base) {
    return normalize_angle(std::numbers::pi_v<float> / 2 - std::atan2(-(middle_base.y - wrist.y), middle_base.x - wrist.x));
}

Point SquareRoi::to_frame(Point n) const {
    const float dx = (n.x - 0.5f) * side, dy = (n.y - 0.5f) * side;
    const float c = std::cos(rotation), s = std::sin(rotation);
    return {cx + dx * c - dy * s, cy + dx * s + dy * c};
}

SquareRoi SquareRoi::toward(const SquareRoi& o, float k) const {
    // The shorter way round.
    const float turn = std::remainder(o.rotation - rotation, 2 * std::numbers::pi_v<float>);
    return {cx + k * (o.cx - cx), cy + k * (o.cy - cy), side + k * (o.side - side), normalize_angle(rotation + k * turn)};
}

SquareRoi whole_frame(const cv::Mat& frame) {
    return {frame.cols / 2.0f, frame.rows / 2.0f, static_cast<float>(std::max(frame.cols, frame.rows)), 0};
}

namespace {

cv::Mat crop(const cv::Mat& bgr, const SquareRoi& roi, int size) {
    // Maps crop pixels to frame pixels; warpAffine inverts it.
    const float c = std::cos(roi.rotation), s = std::sin(roi.rotation), k = roi.side / size;
    const Point origin = roi.to_frame({0, 0});
    cv::Mat m = (cv::Mat_<double>(2, 3) << c * k, -s * k, origin.x, s * k, c * k, origin.y);
    cv::Mat out;
    cv::warpAffine(bgr, out, m, cv::Size(size, size), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
    return out;
}

}  // namespace

cv::Mat thumbnail(const cv::Mat& bgr, const SquareRoi& roi) {
    // Each thumbnail pixel is the mean of the frame pixels under it: a
    // region that follows the face moves by a pixel or two from one search
    // to the next, which sampled pixels read as change (up to 5 grey levels
    // on a still picture, so the searches never rested).
    constexpr int kSide = 32;
    const float half = roi.side / 2;
    const cv::Rect wanted(cvRound(roi.cx - half), cvRound(roi.cy - half), std::max(1, cvRound(roi.side)),
                          std::max(1, cvRound(roi.side)));
    const cv::Rect inside = wanted & cv::Rect(0, 0, bgr.cols, bgr.rows);
    cv::Mat out(kSide, kSide, CV_8UC1, cv::Scalar(0));
    if (inside.empty()) return out;
    const double k = static_cast<double>(kSide) / wanted.width;
    const cv::Rect target(cvFloor((inside.x - wanted.x) * k), cvFloor((inside.y - wanted.y) * k),
                          std::max(1, cvRound(inside.width * k)), std::max(1, cvRound(inside.height * k)));
    const cv::Rect fits = target & cv::Rect(0, 0, kSide, kSide);
    if (fits.empty()) return out;
    cv::Mat grey, small;
    cv::cvtColor(bgr(inside), grey, cv::COLOR_BGR2GRAY);
    cv::resize(grey, small, fits.size(), 0, 0, cv::INTER_AREA);
    small.copyTo(out(fits));
    return out;
}

double change_between(const cv::Mat& a, const cv::Mat& b) {
    if (a.empty() || b.empty() || a.size() != b.size()) return INFINITY;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::mean(diff)[0];
}

double local_change_between(const cv::Mat& a, const cv::Mat& b) {
    if (a.empty() || b.empty() || a.size() != b.size()) return INFINITY;
    cv::Mat diff, blocks;
    cv::absdiff(a, b, diff);
    cv::resize(diff, blocks, {8, 8}, 0, 0, cv::INTER_AREA);
    double most = 0;
    cv::minMaxLoc(blocks, nullptr, &most);
    return most;
}

cv::Mat crop_blob(const cv::Mat& bgr, const SquareRoi& roi, int size, float lo, float hi) {
    const cv::Mat crop = morvo::detector::crop(bgr, roi, size);
    return cv::dnn::blobFromImage(crop, (hi - lo) / 255.0, cv::Size(), cv::Scalar::all(-lo * 255.0 / (hi - lo)), true,
                                  false, CV_32F);
}

FaceDetector::FaceDetector(const std::filesystem::path& model, FaceRange range)
    : net_(load(model)),
      input_(range == FaceRange::kShort ? kShortFaceInput : kFullFaceInput),
      anchors_(range == FaceRange::kShort ? make_anchors(kShortFaceInput, {8, 16, 16, 16}, {2, 2, 2, 2})
                                          : make_anchors(kFullFaceInput, {4}, {1})) {
    // The two models name their outputs differently; their order is the same.
    const auto names = net_.getUnconnectedOutLayersNames();
    for (const auto& name : names) (name.find("class") != std::string::npos ? scores_ : boxes_) = name;
}

std::vector<Face> FaceDetector::detect(const cv::Mat& frame) { return detect(frame, whole_frame(frame)); }

std::vector<Face> FaceDetector::detect(const cv::Mat& frame, const SquareRoi& roi) {
    const auto found = detect_boxes(net_, crop_blob(frame, roi, input_, -1, 1), {boxes_, scores_}, anchors_, input_,
                                    kFaceKeypoints, Thresholds::kFaceScore, Thresholds::kFaceNmsIou);
    std::vector<Face> faces;
    for (const auto& d : found) {
        const Point tl = roi.to_frame({d.xmin, d.ymin}), br = roi.to_frame({d.xmin + d.width, d.ymin + d.height});
        faces.push_back({d.score, cv::Rect2f(tl.x, tl.y, br.x - tl.x, br.y - tl.y),
                         roi.to_frame(d.keypoints[kMouthKeypoint]), roi.to_frame(d.keypoints[kRightEyeKeypoint]),
                         roi.to_frame(d.keypoints[kLeftEyeKeypoint])});
    }
    return faces;
}

SquareRoi face_landmark_roi(const Face& face) {
    // The eyes, from the person's right to left, lie along the crop's x axis.
    const float rotation = normalize_angle(std::atan2(face.left_eye.y - face.right_eye.y, face.left_eye.x - face.right_eye.x));
    const Point c = face.centre();
    return {c.x, c.y, std::max(face.box.width, face.box.height) * Thresholds::kFaceMeshRoiScale, rotation};
}

FaceLandmarker::FaceLandmarker(const std::filesystem::path& model) : net_(load(model)) {}

FaceMesh FaceLandmarker::detect(const cv::Mat& frame, const SquareRoi& roi) {
    // The first output: 468 landmarks (x, y, z) in input pixels; the second: a face-present logit.
    const auto outs = run(net_, crop_blob(frame, roi, kMeshInput, 0, 1), {"conv2d_21", "conv2d_31"});
    FaceMesh mesh{1 / (1 + std::exp(-outs[1].ptr<float>()[0])), {}};
    const float* v = outs[0].ptr<float>();
    for (int i = 0; i < kMeshLandmarks; ++i)
        mesh.landmarks.push_back(roi.to_frame({v[3 * i] / kMeshInput, v[3 * i + 1] / kMeshInput}));
    return mesh;
}

PalmDetector::PalmDetector(const std::filesystem::path& model)
    : net_(load(model)), anchors_(make_anchors(kPalmInput, {8, 16, 16, 16}, {2, 2, 2, 2})) {}

std::optional<Palm> PalmDetector::detect(const cv::Mat& frame, const SquareRoi& search) {
    const auto found = detect_boxes(net_, crop_blob(frame, search, kPalmInput, 0, 1), {"Identity", "Identity_1"},
                                    anchors_, kPalmInput, kPalmKeypoints, Thresholds::kPalmScore,
                                    Thresholds::kPalmNmsIou);
    if (found.empty()) return std::nullopt;
    const Detection& d = found.front();
    // The hand's box: turned so the fingers point up, moved towards them and
    // enlarged to hold the whole hand.
    const Point wrist = search.to_frame(d.keypoints[kWrist]);
    const Point middle = search.to_frame(d.keypoints[kMiddleFingerBase]);
    const float rotation = upright_rotation(wrist, middle);
    const Point center = search.to_frame(d.center());
    const float w = d.width * search.side, h = d.height * search.side;
    const float shift = -0.5f * h;
    SquareRoi roi{center.x - shift * std::sin(rotation), center.y + shift * std::cos(rotation),
                  std::max(w, h) * Thresholds::kHandRoiScale, rotation};
    return Palm{d.score, roi};
}

HandLandmarker::HandLandmarker(const std::filesystem::path& model) : net_(load(model)) {}

Hand HandLandmarker::detect(const cv::Mat& frame, const SquareRoi& roi) {
    // Identity: 21 landmarks (x, y, z) in input pixels; Identity_1: presence.
    const auto outs = run(net_, crop_blob(frame, roi, kHandInput, 0, 1), {"Identity", "Identity_1"});
    Hand hand{outs[1].at<float>(0), {}};
    const float* v = outs[0].ptr<float>();
    for (int i = 0; i < 21; ++i) hand.landmarks.push_back(roi.to_frame({v[3 * i] / kHandInput, v[3 * i + 1] / kHandInput}));
    return hand;
}

SquareRoi Hand::next_roi() const {
    // Turned from the wrist towards the knuckles, mostly the middle one's.
    const Point knuckles{0.25f * (landmarks[kIndexBase].x + landmarks[kRingBase].x) / 2 + 0.75f * landmarks[kMiddleBase].x,
                         0.25f * (landmarks[kIndexBase].y + landmarks[kRingBase].y) / 2 + 0.75f * landmarks[kMiddleBase].y};
    const float r = upright_rotation(landmarks[kHandWrist], knuckles);
    const float c = std::cos(r), s = std::sin(r);
    // The extent of the palm and the fingers' first joints, in the hand's
    // upright frame: unlike the fingertips, they stay spread in a fist, so
    // the region does not shrink when the fingers curl.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i : {0, 1, 2, 3, 5, 6, 9, 10, 13, 14, 17, 18}) {
        const Point& p = landmarks[i];
        const float u = p.x * c + p.y * s, v = -p.x * s + p.y * c;
        x0 = std::min(x0, u), x1 = std::max(x1, u), y0 = std::min(y0, v), y1 = std::max(y1, v);
    }
    const float u = (x0 + x1) / 2, v = (y0 + y1) / 2 + Thresholds::kTrackRoiShift * (y1 - y0);
    return {u * c - v * s, u * s + v * c, std::max(x1 - x0, y1 - y0) * Thresholds::kTrackRoiScale, r};
}

float Hand::palm_width() const {
    if (landmarks.size() != 21) return 0;
    return distance(landmarks[kIndexBase], landmarks[kLittleBase]);
}

std::vector<Point> Hand::finger_joints() const {
    // 0 is the wrist, 1 the thumb's base; 2-4 the thumb, then four per finger.
    if (landmarks.size() != 21) return {};
    return {landmarks.begin() + 2, landmarks.end()};
}

}  // namespace morvo::detector
