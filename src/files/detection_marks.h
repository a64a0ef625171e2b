#pragma once
// The user's word on detections: "not biting" marks, kept beside the
// detection log in a small file of their own and keyed by the detection's
// timestamp (the log itself stays exactly as the detector writes it). A mark
// whose detection is gone is harmless. A file that cannot be read is moved
// aside, never written over.
#include <set>
#include <string>

#include "common/result.h"

namespace morvo {

inline constexpr const char* kMarksFileName = "morvo_detection_marks.json";

// Whether text is a detection's timestamp as the log writes it: YYYY-MM-DD HH:MM:SS.
bool is_detection_timestamp(const std::string& text);

// The marked timestamps; none when there is no file yet.
Result<std::set<std::string>> read_detection_marks();

// Marks or unmarks one detection and returns all marks after the change.
Result<std::set<std::string>> set_detection_mark(const std::string& timestamp, bool marked);

}  // namespace morvo
