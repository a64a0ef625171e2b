/*
 * Finds the lips, either from face-mesh landmarks or as an ellipse around a mouth point. It
 * measures how near finger joints come to that outline, in lip widths, and turns per-frame
 * at-mouth verdicts into spaced-out events. lips_distance_ratio accepts Lips from either builder.
 * EventWindow::add needs frames in time order, since it drops old frames only from the front of
 * its deque.
 */
#include "gesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "thresholds.h"

namespace morvo::detector {

namespace {

// The outer lip contour of the face mesh, clockwise from the right corner.
constexpr int kOuterLips[] = {61, 185, 40, 39, 37, 0, 267, 269, 270, 409, 291,
                              375, 321, 405, 314, 17, 84, 181, 91, 146};
// The corner landmarks, which are also in kOuterLips, set the lips' axis and width.
constexpr int kRightCorner = 61, kLeftCorner = 291;

// Distance from p to the segment ab.
float segment_distance(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // t is p's projection onto ab, clamped to the segment; a zero-length segment falls back to a.
    // With a=(0,0), b=(10,0) and p=(15,3), t=1.5 clamps to 1, giving a distance to (10,0) of about
    // 5.83.
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

// Even-odd ray casting counts the edges crossed by a horizontal ray to the right of p; an odd
// count means inside. lips_distance_ratio calls it only after checking for at least three points.
bool inside(Point p, const std::vector<Point>& polygon) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        // The first test excludes horizontal edges, so b.y - a.y is never zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

}  // namespace

Lips lips_from_mesh(const std::vector<Point>& mesh) {
    Lips lips;
    // Any other size returns empty Lips with width 0, which lips_distance_ratio reports as
    // infinite.
    if (mesh.size() != kFaceMeshSize) return lips;
    for (int i : kOuterLips) lips.outline.push_back(mesh[i]);
    lips.right_corner = mesh[kRightCorner];
    lips.left_corner = mesh[kLeftCorner];
    lips.width = distance(lips.right_corner, lips.left_corner);
    return lips;
}

Lips lips_around(Point mouth, float face_width) {
    // An ellipse of the usual proportions: lips 0.4 face widths wide, a third as high.
    Lips lips;
    lips.width = 0.4f * face_width;
    // A face width of 200 gives lips 80 wide, with corners 40 px either side and an outline about
    // 13.3 px high above and below.
    lips.right_corner = {mouth.x - lips.width / 2, mouth.y};
    lips.left_corner = {mouth.x + lips.width / 2, mouth.y};
    constexpr int kSteps = 16;
    for (int i = 0; i < kSteps; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * i / kSteps;
        lips.outline.push_back({mouth.x + lips.width / 2 * std::cos(a), mouth.y + lips.width / 6 * std::sin(a)});
    }
    return lips;
}

float lips_distance_ratio(const std::vector<Point>& points, const Lips& lips, float thickness) {
    if (points.empty() || lips.outline.size() < 3 || lips.width <= 0) return std::numeric_limits<float>::infinity();
    // Measured with the lips level and the direction along them stretched,
    // so beside the corners the reach is shorter than above and below.
    const Point mid{(lips.right_corner.x + lips.left_corner.x) / 2, (lips.right_corner.y + lips.left_corner.y) / 2};
    // This is the unit vector from the right corner to the left one.
    const float ax = (lips.left_corner.x - lips.right_corner.x) / lips.width,
                ay = (lips.left_corner.y - lips.right_corner.y) / lips.width;
    auto level = [&](Point p) {
        const float dx = p.x - mid.x, dy = p.y - mid.y;
        // Points are rotated into the lips' frame: along the lips, scaled by kLipsSideStretch,
        // then across them. The outline and the joints go through the same map, so containment is
        // kept and only distances along the lips grow.
        return Point{Thresholds::kLipsSideStretch * (dx * ax + dy * ay), -dx * ay + dy * ax};
    };
    std::vector<Point> outline;
    for (const auto& p : lips.outline) outline.push_back(level(p));
    float best = std::numeric_limits<float>::infinity();
    for (const auto& joint : points) {
        const Point p = level(joint);
        // Any joint inside the outline ends the search with 0.
        if (inside(p, outline)) return 0;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
            best = std::min(best, segment_distance(p, outline[j], outline[i]));
    }
    // For example, a nearest edge 30 px away, a thickness of 10 and a width of 80 give (30 - 10) /
    // 80 = 0.25. Thickness greater than the distance clamps to 0.
    return std::max(0.0f, best - thickness) / lips.width;
}

EventWindow::EventWindow(std::chrono::milliseconds window, float share, int min_frames,
                         std::chrono::milliseconds cooldown)
    : window_(window), share_(share), min_frames_(min_frames), cooldown_(cooldown) {}

std::optional<GestureEvent> EventWindow::add(Clock::time_point when, bool at_mouth) {
    frames_.emplace_back(when, at_mouth);
    while (!frames_.empty() && when - frames_.front().first > window_) frames_.pop_front();
    // run_start_ marks the first frame of the current unbroken at-mouth run, and any frame away
    // from the mouth resets it.
    if (at_mouth && !run_start_) run_start_ = when;
    if (!at_mouth) run_start_.reset();

    int hits = 0;
    for (const auto& f : frames_) hits += f.second ? 1 : 0;
    const float share = static_cast<float>(hits) / static_cast<float>(frames_.size());
    // An event needs the current frame at the mouth, at least min_frames hits and a large enough
    // share. For example, 12 hits in 15 frames gives 0.8.
    if (!at_mouth || hits < min_frames_ || share < share_) return std::nullopt;
    // The cooldown counts from the last event's time, and suppressed frames do not move it.
    if (last_event_ && when - *last_event_ < cooldown_) return std::nullopt;
    last_event_ = when;
    return GestureEvent{share, std::chrono::duration_cast<std::chrono::milliseconds>(when - *run_start_)};
}

std::optional<EventWindow::Clock::time_point> EventWindow::counts_from() const {
    if (!last_event_) return std::nullopt;
    // An event at t with a 3 s cooldown and a 1 s window gives t + 2 s.
    return *last_event_ + cooldown_ - window_;
}

}  // namespace morvo::detector
