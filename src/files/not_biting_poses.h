#pragma once
// What the detector learns from the "not biting" marks. The detector writes
// the pose it saw at each detection (the hand's joints against the lips,
// never an image) to a log of its own, keyed by the detection's timestamp;
// marking a detection copies its pose into the set the detector holds later
// alerts against, and taking the mark back removes it. Forgetting empties
// the set; the marks themselves stay.
#include <cstddef>
#include <string>

#include "common/result.h"

namespace morvo {

inline constexpr const char* kDetectionPosesFileName = "morvo_detection_poses.log";
inline constexpr const char* kNotBitingPosesFileName = "morvo_not_biting_poses.log";
// The set keeps the newest poses learned, and the detector reads no more than
// its last bytes: every pose is compared at each alert.
inline constexpr size_t kMaxNotBitingPoses = 1000;
inline constexpr size_t kMaxNotBitingPosesBytes = size_t{1} << 20;

// Adds the pose recorded for this detection to the set; nothing when the
// detector recorded none for it (an older detection). Past
// kMaxNotBitingPoses the oldest learned make room.
Status learn_not_biting_pose(const std::string& timestamp);

// Removes this detection's pose from the set, if it is there.
Status unlearn_not_biting_pose(const std::string& timestamp);

// How many poses the set holds.
Result<int> count_not_biting_poses();

// Empties the set.
Status forget_not_biting_poses();

// Removes the poses recorded at the detections, as the detection log is
// cleared; the set learned from the marks stays.
Status clear_detection_poses();

}  // namespace morvo
