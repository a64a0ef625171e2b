#include "gesture.h"

#include <cmath>
#include <limits>

namespace morvo::detector {

float mouth_distance_ratio(const std::vector<Point>& fingertips, Point mouth, float face_width) {
    if (face_width <= 0 || fingertips.empty()) return std::numeric_limits<float>::infinity();
    float best = std::numeric_limits<float>::infinity();
    for (const auto& f : fingertips) best = std::min(best, std::hypot(f.x - mouth.x, f.y - mouth.y));
    return best / face_width;
}

EventWindow::EventWindow(std::chrono::milliseconds window, float share, int min_frames,
                         std::chrono::milliseconds cooldown)
    : window_(window), share_(share), min_frames_(min_frames), cooldown_(cooldown) {}

std::optional<GestureEvent> EventWindow::add(Clock::time_point when, bool at_mouth) {
    frames_.emplace_back(when, at_mouth);
    while (!frames_.empty() && when - frames_.front().first > window_) frames_.pop_front();
    if (at_mouth && !run_start_) run_start_ = when;
    if (!at_mouth) run_start_.reset();

    int hits = 0;
    for (const auto& f : frames_) hits += f.second ? 1 : 0;
    const float share = static_cast<float>(hits) / static_cast<float>(frames_.size());
    if (!at_mouth || hits < min_frames_ || share < share_) return std::nullopt;
    if (last_event_ && when - *last_event_ < cooldown_) return std::nullopt;
    last_event_ = when;
    return GestureEvent{share, std::chrono::duration_cast<std::chrono::milliseconds>(when - *run_start_)};
}

}  // namespace morvo::detector
