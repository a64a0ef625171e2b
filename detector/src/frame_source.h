#pragma once
// Where frames come from: the default camera, or what MORVO_DETECTOR_SOURCE
// names: a device index, a video file or a GStreamer pipeline.
#include <opencv2/videoio.hpp>

#include <chrono>
#include <string>

namespace morvo::detector {

class FrameSource {
public:
    using Clock = std::chrono::steady_clock;
    explicit FrameSource(const std::string& where);

    bool opened() const { return capture_.isOpened(); }
    // Why the source could not be opened, in one line for the user.
    std::string open_failure() const;
    // Why a live source stopped delivering frames.
    std::string stop_reason() const;
    // A camera that is there but would not open: another program streams from it.
    bool camera_busy() const;
    bool is_camera() const { return camera_index_ >= 0; }
    const std::string& description() const { return description_; }
    // Recorded sources (files) play at their own timeline, as fast as they
    // can be analysed; live ones run on the wall clock.
    bool recorded() const { return recorded_; }

    // Moves to the next frame and tells its time; false at the end of a
    // recorded source or when the camera fails.
    bool next(Clock::time_point& when);
    // Seconds from the start of a recording (its media time), or since a
    // live source opened.
    double seconds_at(Clock::time_point when) const { return std::chrono::duration<double>(when - start_).count(); }
    // Decodes the current frame (also a JPEG frame a pipeline hands over as it is).
    bool retrieve(cv::Mat& frame);

private:
    cv::VideoCapture capture_;
    std::string description_;
    int camera_index_ = -1;  // for cameras
    bool recorded_ = false;
    Clock::time_point start_ = Clock::now();
};

}  // namespace morvo::detector
