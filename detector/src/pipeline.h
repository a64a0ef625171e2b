#pragma once
// One analysed frame: the user's face (smoothed, held while a hand covers
// it), a hand near it, and whether a joint of its fingers is at the lips.
#include <chrono>
#include <optional>

#include "models.h"

namespace morvo::detector {

struct FrameVerdict {
    bool face = false;
    bool hand = false;
    bool at_mouth = false;
    float distance_ratio = 0;  // nearest finger joint to the lips, per lip width
};

class Pipeline {
public:
    using Clock = std::chrono::steady_clock;
    explicit Pipeline(const std::filesystem::path& model_dir);

    FrameVerdict analyse(const cv::Mat& frame, Clock::time_point when);

private:
    std::optional<Face> track_face(const cv::Mat& frame, Clock::time_point when);
    std::vector<Face> find_faces(const cv::Mat& frame);
    std::optional<Hand> track_hand(const cv::Mat& frame, const Face& face, Clock::time_point when);
    float lips_distance(const cv::Mat& frame, const Face& face, const Hand& hand, Clock::time_point when);

    FaceDetector near_faces_, far_faces_;
    FaceLandmarker face_mesh_;
    PalmDetector palms_;
    HandLandmarker hands_;
    std::optional<Face> face_;
    Clock::time_point face_seen_{};
    std::optional<Clock::time_point> face_searched_, palm_searched_;
    std::optional<SquareRoi> hand_roi_;   // the hand being followed
    std::optional<SquareRoi> lost_hand_;  // where a hand was lost, searched again at once
    cv::Mat empty_search_;                // the region at the last search that found nothing
};

}  // namespace morvo::detector
