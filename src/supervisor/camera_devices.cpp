/*
 * Lists V4L2 capture cameras and picks one. Node paths go through capture_devices, which keeps
 * "videoN" nodes whose capabilities include video capture and sorts them by N. The capabilities
 * come from query_v4l2 on real nodes, or from a recorded JSON file when MORVO_V4L2_ANSWERS is set.
 * choose_camera then matches the wanted path against that list.
 */
#include "supervisor/camera_devices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "files/file_io.h"

namespace morvo {

std::optional<DeviceCaps> query_v4l2(const std::filesystem::path& device) {
    // Opening a node does not take the camera; only streaming does.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    v4l2_capability caps{};
    const bool answered = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!answered) return std::nullopt;
    // card is a fixed byte array that need not end in a zero, so strnlen bounds the copy to the
    // array's size.
    const char* card = reinterpret_cast<const char*>(caps.card);
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone, not the whole
    // device. This is what leaves out the metadata nodes of a capture camera.
    return DeviceCaps{std::string(card, strnlen(card, sizeof caps.card)),
                      (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities};
}

namespace {

// "video12" passes, while "video", "videoX" and "video1a" do not, so the stoi below sees only
// digits.
bool is_video_node(const std::string& name) {
    return name.rfind("video", 0) == 0 && name.size() > 5 &&
           std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<CameraDevice> capture_devices(const std::vector<std::filesystem::path>& nodes, const QueryCaps& query) {
    std::vector<CameraDevice> found;
    for (const auto& node : nodes) {
        const std::string name = node.filename();
        if (!is_video_node(name)) continue;
        const auto caps = query(node);
        if (!caps || !(caps->device_caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) continue;
        // The card name replaces the node name only when it is non-empty. The index is the number
        // after "video", so video2 gives 2.
        found.push_back({node, caps->card.empty() ? name : caps->card, std::stoi(name.substr(5))});
    }
    // Directory order is arbitrary, so sorting by number puts video2 before video10.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    return found;
}

}  // namespace

std::vector<CameraDevice> list_cameras(const std::filesystem::path& dev_dir, const QueryCaps& query) {
    std::vector<std::filesystem::path> nodes;
    std::error_code ec;
    // An unreadable dev_dir sets ec and leaves the loop empty, so the result is no cameras rather
    // than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dev_dir, ec)) nodes.push_back(entry.path());
    return capture_devices(nodes, query);
}

std::vector<CameraDevice> connected_cameras() {
    const char* recorded = std::getenv("MORVO_V4L2_ANSWERS");
    if (!recorded || !*recorded) return list_cameras();
    nlohmann::json answers;
    // With exceptions off, bad JSON parses to a discarded value. That value is not an object, so
    // an unreadable or malformed file lists no cameras.
    if (auto text = read_utf8_file(recorded)) answers = nlohmann::json::parse(*text, nullptr, false);
    if (!answers.is_object()) return {};
    std::vector<std::filesystem::path> nodes;
    for (const auto& item : answers.items()) nodes.push_back(std::filesystem::path("/dev") / item.key());
    return capture_devices(nodes, [&answers](const std::filesystem::path& node) -> std::optional<DeviceCaps> {
        const auto& caps = answers[node.filename().native()];
        if (!caps.is_object()) return std::nullopt;
        // A missing card gives an empty name, and the node name is used instead. Missing caps give
        // 0, which drops the node.
        return DeviceCaps{caps.value("card", std::string()), caps.value("caps", 0u)};
    });
}

CameraChoice choose_camera(const std::string& wanted, const std::vector<CameraDevice>& devices) {
    // With no devices at all, a note is given only when a camera was asked for.
    if (devices.empty()) return {std::nullopt, wanted.empty() ? "" : "No camera is connected"};
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.path == wanted; });
    if (it != devices.end()) return {*it, ""};
    // An empty wanted path quietly means the first camera. Any other miss falls back to the first
    // camera, with a note naming both.
    if (wanted.empty()) return {devices.front(), ""};
    return {devices.front(),
            "The chosen camera (" + wanted + ") is not connected; using " + devices.front().name + " instead"};
}

}  // namespace morvo
