#pragma once
// Runs the detector's pipeline and event rule over one still frame held as
// a clip, as the program would see it from the camera.
#include <opencv2/core.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "pipeline.h"

namespace morvo::evaluation {

struct ClipOutcome {
    bool fired = false;  // an event: the alert would sound
    int frames = 0, face_frames = 0, hand_frames = 0, at_mouth_frames = 0;
    int lost_frames = 0;       // without a hand, after one was found
    float nearest = INFINITY;  // the finger joints' closest approach to the lips, lip widths
    std::optional<detector::Pose> pose;  // the hand against the lips when it fired
};

// How long a still frame is held: long enough for an alert, short enough
// that a hand found late is missed.
inline constexpr std::chrono::milliseconds kClipLength = std::chrono::seconds(2);

class ClipRunner {
public:
    explicit ClipRunner(const std::filesystem::path& models);
    // Each clip starts from a fresh pipeline, as a new session would.
    ClipOutcome run(const cv::Mat& frame, std::chrono::milliseconds length = kClipLength) const;

private:
    detector::Pipeline fresh_;
};

struct Alert {
    double seconds;  // media time
    std::optional<detector::Pose> pose;
    cv::Mat frame;  // the frame that completed the event, to look at
};

// Where the detector would alert on a recorded clip, run as the program runs
// a recorded source: frames at their media time, analysed at its pace, from
// a fresh pipeline. An alert held back by a marked pose takes its place in
// the same way (the cooldown follows it too), so leaving out the alerts near
// marked poses gives what the program would do with them.
std::vector<Alert> footage_alerts(const std::filesystem::path& clip, const detector::Pipeline& fresh);

// The alerts farther than the marked poses' reach from all of them.
std::vector<Alert> without_marked(const std::vector<Alert>& alerts, const std::vector<detector::Pose>& marked);

}  // namespace morvo::evaluation
