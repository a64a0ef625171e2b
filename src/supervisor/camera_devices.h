#pragma once
// The cameras the detector can watch through: V4L2 video capture nodes, by
// the names their drivers give them (metadata and output nodes left out).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvo {

struct CameraDevice {
    std::string path;  // /dev/video2
    std::string name;  // the driver's card name
    int index = -1;    // 2: what the detector is told
};

// What VIDIOC_QUERYCAP answers for a node; nullopt when it does not answer.
struct DeviceCaps {
    std::string card;
    uint32_t device_caps = 0;
};
using QueryCaps = std::function<std::optional<DeviceCaps>(const std::filesystem::path& device)>;

std::optional<DeviceCaps> query_v4l2(const std::filesystem::path& device);

// The capture devices under dev_dir, by index.
std::vector<CameraDevice> list_cameras(const std::filesystem::path& dev_dir = "/dev", const QueryCaps& query = query_v4l2);

// The capture devices of this machine. MORVO_V4L2_ANSWERS may name a JSON
// file of recorded answers ({"video0": {"card": "...", "caps": 1}, ...}) to
// list instead, the way tests stand in for cameras they do not have.
std::vector<CameraDevice> connected_cameras();

struct CameraChoice {
    std::optional<CameraDevice> device;  // none: no camera at all
    std::string note;                    // why another than the wanted one, if so
};

// The wanted device (by path) when it is there, else the first one, with a note.
CameraChoice choose_camera(const std::string& wanted, const std::vector<CameraDevice>& devices);

}  // namespace morvo
