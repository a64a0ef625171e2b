#include "pipeline.h"

#include <algorithm>

#include "gesture.h"
#include "thresholds.h"

namespace morvo::detector {

Pipeline::Pipeline(const std::filesystem::path& dir)
    : faces_(dir / "face_detection_short_range.onnx"),
      palms_(dir / "palm_detection_lite.onnx"),
      hands_(dir / "hand_landmark_lite.onnx") {}

std::optional<Face> Pipeline::track_face(const cv::Mat& frame, Clock::time_point when) {
    if (face_ && face_searched_ && when - *face_searched_ < Thresholds::kFaceInterval) return face_;
    face_searched_ = when;
    auto found = faces_.detect(frame);
    if (found.empty()) {
        if (face_ && when - face_seen_ > Thresholds::kFaceHold) face_.reset();
        return face_;
    }
    // The user is the largest face in view.
    const Face& f = *std::max_element(found.begin(), found.end(),
                                      [](const Face& a, const Face& b) { return a.box.area() < b.box.area(); });
    if (!face_) {
        face_ = f;
    } else {
        const float k = Thresholds::kFaceSmoothing;
        auto mix = [k](float old_v, float new_v) { return old_v + k * (new_v - old_v); };
        face_->box = cv::Rect2f(mix(face_->box.x, f.box.x), mix(face_->box.y, f.box.y),
                                mix(face_->box.width, f.box.width), mix(face_->box.height, f.box.height));
        face_->mouth = {mix(face_->mouth.x, f.mouth.x), mix(face_->mouth.y, f.mouth.y)};
        face_->score = f.score;
    }
    face_seen_ = when;
    return face_;
}

FrameVerdict Pipeline::analyse(const cv::Mat& frame, Clock::time_point when) {
    FrameVerdict v;
    const auto face = track_face(frame, when);
    if (!face) return v;
    v.face = true;
    const float face_width = face->box.width;
    if (!hand_roi_) {
        if (palm_searched_ && when - *palm_searched_ < Thresholds::kPalmInterval) return v;
        const SquareRoi search{face->box.x + face->box.width / 2, face->box.y + face->box.height / 2,
                               face_width * Thresholds::kPalmSearchScale, 0};
        cv::Mat now = thumbnail(frame, search);
        const bool still = change_between(now, empty_search_) < Thresholds::kStillRegion;
        if (still && when - *palm_searched_ < Thresholds::kPalmSearchAtLeast) return v;
        palm_searched_ = when;
        // Until a hand is confirmed below, this search counts as empty.
        empty_search_ = std::move(now);
        const auto palm = palms_.detect(frame, search);
        if (!palm) return v;
        hand_roi_ = palm->hand_roi;
    }
    const Hand hand = hands_.detect(frame, *hand_roi_);
    if (hand.presence < Thresholds::kHandPresence) {
        hand_roi_.reset();
        return v;
    }
    empty_search_.release();
    hand_roi_ = hand.next_roi();
    v.hand = true;
    v.distance_ratio = mouth_distance_ratio(hand.fingertips(), face->mouth, face_width);
    v.at_mouth = v.distance_ratio <= Thresholds::kMouthReach;
    return v;
}

}  // namespace morvo::detector
