#pragma once
// Whether fingers are at the mouth, frame by frame and over time.
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "ssd.h"

namespace morvo::detector {

// The smallest fingertip distance to the mouth, as a share of the face width.
float mouth_distance_ratio(const std::vector<Point>& fingertips, Point mouth, float face_width);

struct GestureEvent {
    float share;  // of the window's frames that were at the mouth
    std::chrono::milliseconds duration;  // of the current run at the mouth
};

// Turns per-frame verdicts into events: one when most frames of the last
// window were at the mouth, then nothing during the cooldown.
class EventWindow {
public:
    using Clock = std::chrono::steady_clock;
    EventWindow(std::chrono::milliseconds window, float share, int min_frames, std::chrono::milliseconds cooldown);

    std::optional<GestureEvent> add(Clock::time_point when, bool at_mouth);

private:
    std::chrono::milliseconds window_;
    float share_;
    int min_frames_;
    std::chrono::milliseconds cooldown_;
    std::deque<std::pair<Clock::time_point, bool>> frames_;
    std::optional<Clock::time_point> run_start_;
    std::optional<Clock::time_point> last_event_;
};

}  // namespace morvo::detector
