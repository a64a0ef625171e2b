#pragma once
// One analysed frame: the user's face (smoothed, held while a hand covers
// it), a hand near it, and whether its fingertips are at the mouth.
#include <chrono>
#include <optional>

#include "models.h"

namespace morvo::detector {

struct FrameVerdict {
    bool face = false;
    bool hand = false;
    bool at_mouth = false;
    float distance_ratio = 0;  // fingertip to mouth, per face width
};

class Pipeline {
public:
    using Clock = std::chrono::steady_clock;
    explicit Pipeline(const std::filesystem::path& model_dir);

    FrameVerdict analyse(const cv::Mat& frame, Clock::time_point when);

private:
    std::optional<Face> track_face(const cv::Mat& frame, Clock::time_point when);

    FaceDetector faces_;
    PalmDetector palms_;
    HandLandmarker hands_;
    std::optional<Face> face_;
    Clock::time_point face_seen_{};
    std::optional<Clock::time_point> face_searched_, palm_searched_;
    std::optional<SquareRoi> hand_roi_;  // the hand being followed
    cv::Mat empty_search_;                // the region at the last search that found nothing
};

}  // namespace morvo::detector
