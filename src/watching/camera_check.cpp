#include "watching/camera_check.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "common/video_source.h"

namespace morvo {

namespace {

CameraState state_of_errno(int error) {
    if (error == EACCES || error == EPERM) return CameraState::Denied;
    if (error == EBUSY) return CameraState::Busy;
    return CameraState::Missing;
}

CameraState check_device(const std::filesystem::path& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return state_of_errno(errno);
    CameraState state = CameraState::Ready;
    v4l2_capability caps{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) {
        // Not a V4L2 device: OpenCV's other back ends may still read it.
        ::close(fd);
        return CameraState::Ready;
    }
    const uint32_t device_caps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(device_caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) {
        state = CameraState::Missing;  // a metadata or output node, no camera
    } else {
        // Asking for no buffers frees nothing and claims nothing, but fails
        // with EBUSY while another program streams from the device.
        v4l2_requestbuffers request{};
        request.count = 0;
        request.type = (device_caps & V4L2_CAP_VIDEO_CAPTURE) ? V4L2_BUF_TYPE_VIDEO_CAPTURE
                                                              : V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        request.memory = V4L2_MEMORY_MMAP;
        if (::ioctl(fd, VIDIOC_REQBUFS, &request) != 0 && errno == EBUSY) state = CameraState::Busy;
    }
    ::close(fd);
    return state;
}

}  // namespace

CameraCheck check_camera(const std::string& source, const std::filesystem::path& dev_dir) {
    const VideoSource parsed = parse_video_source(source);
    if (parsed.kind == VideoSource::Kind::Camera) {
        const auto device = dev_dir / ("video" + std::to_string(parsed.camera_index));
        return {check_device(device), device.string()};
    }
    // A pipeline shows whether it plays only when the detector runs it.
    if (parsed.kind == VideoSource::Kind::Pipeline) return {CameraState::Ready, source};
    if (::access(source.c_str(), R_OK) != 0) return {state_of_errno(errno), source};
    return {CameraState::Ready, source};
}

const char* camera_state_name(CameraState state) {
    switch (state) {
        case CameraState::Ready: return "ready";
        case CameraState::Missing: return "missing";
        case CameraState::Denied: return "denied";
        case CameraState::Busy: return "busy";
    }
    return "missing";
}

}  // namespace morvo
