#pragma once
// What MORVO_DETECTOR_SOURCE names, read the one way the detector and the
// app's camera check both need: a camera by index (none named: camera 0), a
// GStreamer pipeline (it holds a "!"), or a video file.
#include <string>

namespace morvo {

struct VideoSource {
    enum class Kind { Camera, Pipeline, File } kind;
    int camera_index = -1;  // for a camera
};

VideoSource parse_video_source(const std::string& where);

// The detector's exit status when its camera is in use by another program or
// was taken away while it watched: worth trying again later (EX_TEMPFAIL).
constexpr int kCameraUnavailableStatus = 75;

}  // namespace morvo
