#pragma once
// What the detector saw at an alert, without any image: the hand's 21
// joints placed against the lips. Kept for each detection so that the ones
// the user marks "not biting" can hold back later alerts in the same pose.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gesture.h"
#include "models.h"

namespace morvo::detector {

struct Pose {
    // The hand's landmarks in the lips' own frame: from the middle between
    // their corners, x towards the person's left corner, y down the face,
    // in face widths (so the distance to the camera and a tilted head drop out).
    std::array<Point, 21> joints{};
};

// The pose of a hand of 21 landmarks against the lips; none without them.
std::optional<Pose> pose_at_lips(const Hand& hand, const Lips& lips, float face_width);

// How far apart two poses are: the mean distance of their matching joints,
// in face widths.
float pose_distance(const Pose& a, const Pose& b);

// The distance to the nearest of the poses (infinite with none).
float nearest_pose_distance(const Pose& pose, const std::vector<Pose>& poses);

// "x y x y ..." with three decimals, and back; text that is not 42 numbers
// gives none.
std::string pose_text(const Pose& pose);
std::optional<Pose> parse_pose(std::string_view text);

}  // namespace morvo::detector
