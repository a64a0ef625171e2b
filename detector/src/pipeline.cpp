#include "pipeline.h"

#include <algorithm>
#include <cmath>

#include "gesture.h"
#include "thresholds.h"

namespace morvo::detector {

namespace {

SquareRoi around(const Face& face, float scale) {
    const Point c = face.centre();
    return {c.x, c.y, face.box.width * scale, 0};
}

float nearest(const std::vector<Point>& points, Point to) {
    float best = INFINITY;
    for (const auto& p : points) best = std::min(best, distance(p, to));
    return best;
}

}  // namespace

Pipeline::Pipeline(const std::filesystem::path& dir)
    : near_faces_(dir / "face_detection_short_range.onnx", FaceRange::kShort),
      far_faces_(dir / "face_detection_full_range.onnx", FaceRange::kFull),
      face_mesh_(dir / "face_landmark.onnx"),
      palms_(dir / "palm_detection_lite.onnx"),
      hands_(dir / "hand_landmark_lite.onnx") {}

std::vector<Face> Pipeline::find_faces(const cv::Mat& frame) {
    if (face_) {
        // Near where the face was, the short-range model finds it at any
        // distance. While a hand hides it, it is held rather than looked for
        // in the whole frame.
        const SquareRoi region = around(*face_, Thresholds::kFaceRegionScale);
        if (region.side < std::max(frame.cols, frame.rows)) return near_faces_.detect(frame, region);
        return near_faces_.detect(frame);
    }
    auto found = near_faces_.detect(frame);
    if (found.empty()) found = far_faces_.detect(frame);
    return found;
}

std::optional<Face> Pipeline::track_face(const cv::Mat& frame, Clock::time_point when) {
    const auto interval = face_ ? Thresholds::kFaceInterval : Thresholds::kFaceIntervalAway;
    if (face_searched_ && when - *face_searched_ < interval) return face_;
    face_searched_ = when;
    const auto found = find_faces(frame);
    if (found.empty()) {
        if (face_ && when - face_seen_ > Thresholds::kFaceHold) face_.reset();
        return face_;
    }
    // The user is the largest face in view; once found, the face nearest to
    // where they were, so a hand over their mouth never hands the lips over
    // to someone beside them.
    const Face& f = face_ ? *std::min_element(found.begin(), found.end(),
                                              [c = face_->centre()](const Face& a, const Face& b) {
                                                  return distance(c, a.centre()) < distance(c, b.centre());
                                              })
                          : *std::max_element(found.begin(), found.end(), [](const Face& a, const Face& b) {
                                return a.box.area() < b.box.area();
                            });
    if (!face_) {
        face_ = f;
    } else {
        const float k = Thresholds::kFaceSmoothing;
        auto mix = [k](float old_v, float new_v) { return old_v + k * (new_v - old_v); };
        auto mix_point = [&mix](Point a, Point b) { return Point{mix(a.x, b.x), mix(a.y, b.y)}; };
        face_->box = cv::Rect2f(mix(face_->box.x, f.box.x), mix(face_->box.y, f.box.y),
                                mix(face_->box.width, f.box.width), mix(face_->box.height, f.box.height));
        face_->mouth = mix_point(face_->mouth, f.mouth);
        face_->right_eye = mix_point(face_->right_eye, f.right_eye);
        face_->left_eye = mix_point(face_->left_eye, f.left_eye);
        face_->score = f.score;
    }
    face_seen_ = when;
    return face_;
}

std::optional<Hand> Pipeline::track_hand(const cv::Mat& frame, const Face& face, Clock::time_point when) {
    if (!hand_roi_ && lost_hand_) {
        // A hand lost while followed (a fist, a fast turn) is most likely
        // still where it was: look there now rather than at the next search.
        // When this close look misses, the wider search below may still run
        // in the same frame: a hand that moved is then found at once too.
        SquareRoi region = *lost_hand_;
        region.side *= Thresholds::kLostHandSearchScale;
        region.rotation = 0;
        lost_hand_.reset();
        if (const auto palm = palms_.detect(frame, region)) hand_roi_ = palm->hand_roi;
    }
    if (!hand_roi_) {
        if (palm_searched_ && when - *palm_searched_ < Thresholds::kPalmInterval) return std::nullopt;
        SquareRoi search = around(face, Thresholds::kPalmSearchScale);
        search.cy += Thresholds::kPalmSearchDrop * face.box.width;
        cv::Mat now = thumbnail(frame, search);
        const bool still = change_between(now, empty_search_) < Thresholds::kStillRegion;
        if (still && when - *palm_searched_ < Thresholds::kPalmSearchAtLeast) return std::nullopt;
        palm_searched_ = when;
        // Until a hand is confirmed below, this search counts as empty.
        empty_search_ = std::move(now);
        const auto palm = palms_.detect(frame, search);
        if (!palm) return std::nullopt;
        hand_roi_ = palm->hand_roi;
    }
    Hand hand = hands_.detect(frame, *hand_roi_);
    if (hand.presence < Thresholds::kHandPresence) {
        lost_hand_ = hand_roi_;
        hand_roi_.reset();
        return std::nullopt;
    }
    empty_search_.release();
    hand_roi_ = hand.next_roi();
    return hand;
}

float Pipeline::lips_distance(const cv::Mat& frame, const Face& face, const Hand& hand, Clock::time_point when) {
    const auto joints = hand.finger_joints();
    // A hand well away from the mouth needs no look at the lips.
    if (nearest(joints, face.mouth) > Thresholds::kLipsLookReach * face.box.width) return INFINITY;
    const float thickness = Thresholds::kFingerHalfWidth * hand.palm_width();
    const FaceMesh mesh = face_mesh_.detect(frame, face_landmark_roi(face));
    if (mesh.presence < Thresholds::kFaceMeshPresence)
        return lips_distance_ratio(joints, lips_around(face.mouth, face.box.width), thickness);
    // The face is there, though the hand may hide it from the face detector.
    face_seen_ = when;
    return lips_distance_ratio(joints, lips_from_mesh(mesh.landmarks), thickness);
}

FrameVerdict Pipeline::analyse(const cv::Mat& frame, Clock::time_point when) {
    FrameVerdict v;
    const auto face = track_face(frame, when);
    if (!face) return v;
    v.face = true;
    const auto hand = track_hand(frame, *face, when);
    if (!hand) return v;
    v.hand = true;
    v.distance_ratio = lips_distance(frame, *face, *hand, when);
    v.at_mouth = v.distance_ratio <= Thresholds::kLipsReach;
    return v;
}

}  // namespace morvo::detector
