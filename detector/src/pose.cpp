/*
 * Places a hand against the lips, compares such placements, and writes them to and from text.
 * pose_at_lips turns a hand's landmarks into a Pose that pose_distance and nearest_pose_distance
 * can compare with stored ones. pose_text and parse_pose convert a Pose to and from that stored
 * text.
 */
#include "pose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace morvo::detector {

std::optional<Pose> pose_at_lips(const Hand& hand, const Lips& lips, float face_width) {
    if (hand.landmarks.size() != Pose{}.joints.size() || lips.width <= 0 || face_width <= 0) return std::nullopt;
    const Point mid{(lips.right_corner.x + lips.left_corner.x) / 2, (lips.right_corner.y + lips.left_corner.y) / 2};
    // The direction from the right corner to the left, divided by lips.width. It is the lips' x
    // axis, and (-ay, ax) is their y axis.
    const float ax = (lips.left_corner.x - lips.right_corner.x) / lips.width,
                ay = (lips.left_corner.y - lips.right_corner.y) / lips.width;
    Pose pose;
    for (size_t i = 0; i < pose.joints.size(); ++i) {
        const float dx = hand.landmarks[i].x - mid.x, dy = hand.landmarks[i].y - mid.y;
        // Each joint is projected onto the lips' axes, then scaled by face width. With level lips
        // (ax 1, ay 0), a joint 10 px right of and 20 px below the middle, on a 100 px face, gives
        // (0.1, 0.2).
        pose.joints[i] = {(dx * ax + dy * ay) / face_width, (-dx * ay + dy * ax) / face_width};
    }
    return pose;
}

float pose_distance(const Pose& a, const Pose& b) {
    float sum = 0;
    for (size_t i = 0; i < a.joints.size(); ++i) sum += distance(a.joints[i], b.joints[i]);
    // Pose always has 21 joints, so the division never is by zero.
    return sum / static_cast<float>(a.joints.size());
}

float nearest_pose_distance(const Pose& pose, const std::vector<Pose>& poses) {
    // With no poses the result stays infinite.
    float best = INFINITY;
    for (const auto& p : poses) best = std::min(best, pose_distance(pose, p));
    return best;
}

std::string pose_text(const Pose& pose) {
    std::string text;
    char number[24];
    for (const auto& j : pose.joints) {
        std::snprintf(number, sizeof number, "%s%.3f %.3f", text.empty() ? "" : " ", j.x, j.y);
        text += number;
    }
    return text;
}

std::optional<Pose> parse_pose(std::string_view text) {
    const std::string copy(text);
    const char* at = copy.c_str();
    Pose pose;
    for (auto& j : pose.joints) {
        for (float* v : {&j.x, &j.y}) {
            char* end = nullptr;
            *v = std::strtof(at, &end);
            // strtof skips leading spaces, so one or more spaces may separate numbers. A missing,
            // infinite or NaN value gives none.
            if (end == at || !std::isfinite(*v)) return std::nullopt;
            at = end;
        }
    }
    while (*at == ' ') ++at;
    // Anything other than spaces after the 42nd number gives none.
    if (*at) return std::nullopt;
    return pose;
}

}  // namespace morvo::detector
