/*
 * Opens a video source from a text description and reads timed frames from it through
 * cv::VideoCapture. The constructor picks a camera, a GStreamer pipeline or a file by parsing the
 * description. Callers check opened(), then loop next() to grab a frame and its time, and call
 * retrieve() only for the frames they use. camera_index_ stays -1 for sources that are not
 * cameras, which selects the generic messages in open_failure() and stop_reason().
 */
#include "frame_source.h"

#include <unistd.h>

#include <filesystem>

#include "jpeg_frame.h"

#include "common/video_source.h"

namespace morvo::detector {

FrameSource::FrameSource(const std::string& where) {
    const VideoSource source = parse_video_source(where);
    if (source.kind == VideoSource::Kind::Camera) {
        const int index = source.camera_index;
        camera_index_ = index;
        // V4L2 is tried first, then any backend that accepts the index.
        capture_.open(index, cv::CAP_V4L2);
        if (!capture_.isOpened()) capture_.open(index, cv::CAP_ANY);
        description_ = "camera " + std::to_string(index);
    } else if (source.kind == VideoSource::Kind::Pipeline) {
        capture_.open(where, cv::CAP_GSTREAMER);
        description_ = "pipeline " + where;
    } else {
        capture_.open(where, cv::CAP_ANY);
        description_ = "file " + where;
        // Only an existing regular file counts as recorded. Any other string, such as a URL, is
        // timed by the wall clock like a live source.
        recorded_ = std::filesystem::is_regular_file(where);
    }
}

std::string FrameSource::open_failure() const {
    if (camera_index_ < 0) return "cannot open " + description_;
    const std::string camera = "Camera " + std::to_string(camera_index_);
    const std::filesystem::path device = "/dev/video" + std::to_string(camera_index_);
    std::error_code ec;
    // When the device node is missing, the message is "No camera found" if /dev holds no entry
    // starting with "video"; otherwise the index is wrong. An error listing /dev leaves any false.
    if (!std::filesystem::exists(device, ec)) {
        bool any = false;
        for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
            any = any || entry.path().filename().native().rfind("video", 0) == 0;
        return any ? camera + " not found" : "No camera found";
    }
    // The node exists, but this process cannot both read and write it.
    if (::access(device.c_str(), R_OK | W_OK) != 0) return "No permission to use " + description_ + " (" + device.native() + ")";
    // V4L2 streams to one program at a time.
    return camera + " is busy (used by another program)";
}

// True when the node exists and is accessible, which rules out the other causes open_failure
// names, leaving another program as the reason the open failed.
bool FrameSource::camera_busy() const {
    if (camera_index_ < 0) return false;
    const std::filesystem::path device = "/dev/video" + std::to_string(camera_index_);
    std::error_code ec;
    return std::filesystem::exists(device, ec) && ::access(device.c_str(), R_OK | W_OK) == 0;
}

std::string FrameSource::stop_reason() const {
    if (camera_index_ < 0) return "The video source stopped delivering frames";
    return "Camera " + std::to_string(camera_index_) + " stopped delivering frames (unplugged or taken by another program)";
}

bool FrameSource::retrieve(cv::Mat& frame) {
    if (!capture_.retrieve(frame) || frame.empty()) return false;
    // A pipeline that hands over the camera's JPEG frames (image/jpeg caps)
    // gives them encoded, in one row: only the frames used are decoded.
    if (frame.rows == 1 && frame.type() == CV_8UC1) {
        // This header shares the encoded bytes and keeps them alive while decode_jpeg writes into
        // frame.
        const cv::Mat encoded = frame;
        return decode_jpeg(encoded.ptr(), encoded.total(), frame);
    }
    return true;
}

bool FrameSource::next(Clock::time_point& when) {
    if (!capture_.grab()) return false;
    if (recorded_) {
        const double ms = capture_.get(cv::CAP_PROP_POS_MSEC);
        // A file frame at 1500 ms is stamped 1.5 s after start_, so seconds_at gives media time
        // however fast frames are analysed.
        when = start_ + std::chrono::milliseconds(static_cast<long long>(ms));
    } else {
        when = Clock::now();
    }
    return true;
}

}  // namespace morvo::detector
