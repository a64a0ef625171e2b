#pragma once
// Whether fingers are at the mouth, frame by frame and over time.
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "ssd.h"

namespace morvo::detector {

// The lips' outer outline, in frame pixels, their corners and their width.
struct Lips {
    std::vector<Point> outline;
    Point right_corner, left_corner;  // the person's own right and left
    float width = 0;
};

// How many landmarks the face mesh gives.
inline constexpr size_t kFaceMeshSize = 468;

// The lips in the face-mesh landmarks.
Lips lips_from_mesh(const std::vector<Point>& mesh);

// Lips guessed from the face box alone, around its mouth keypoint, for when
// the face mesh is unsure.
Lips lips_around(Point mouth, float face_width);

// How close the nearest of the points comes to the lips, in lip widths: 0
// on or inside the outline (infinite with no points or no lips). The points
// are joints inside a finger: `thickness` pixels around each (half the
// finger's width) count as the finger too. Along the lips, beyond their
// corners, distances count kLipsSideStretch times.
float lips_distance_ratio(const std::vector<Point>& points, const Lips& lips, float thickness = 0);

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
    // After an event, frames before this time can count towards no other
    // one: the window at the end of the cooldown begins there.
    std::optional<Clock::time_point> counts_from() const;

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
