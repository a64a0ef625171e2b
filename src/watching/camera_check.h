#pragma once
// Whether the detector will be able to open its video source, checked the way
// it opens it, without taking the camera.
#include <filesystem>
#include <string>

namespace morvo {

enum class CameraState { Ready, Missing, Denied, Busy };

struct CameraCheck {
    CameraState state;
    std::string source;  // what was checked: a device, a file or a pipeline
};

// `source` as the detector reads it from MORVO_DETECTOR_SOURCE: empty for
// camera 0, a device index, a GStreamer pipeline (with "!") or a file.
// Devices are looked for under `dev_dir`.
CameraCheck check_camera(const std::string& source, const std::filesystem::path& dev_dir = "/dev");

const char* camera_state_name(CameraState state);

}  // namespace morvo
