#pragma once
// Hands small JPEG frames to the app for its camera preview, through the
// datagram socket the app passed as MORVO_PREVIEW_FD. One datagram is one
// frame; when the app is not reading, frames are dropped, never queued, so
// the preview can neither slow the detector nor grow its memory.
#include <opencv2/core.hpp>

#include <chrono>
#include <vector>

namespace morvo::detector {

class PreviewSender {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kWidth = 640;
    static constexpr double kMaxFps = 15.0;

    // fd: a connected SOCK_SEQPACKET socket, or -1 for no preview.
    explicit PreviewSender(int fd);
    ~PreviewSender();
    PreviewSender(const PreviewSender&) = delete;
    PreviewSender& operator=(const PreviewSender&) = delete;

    // The socket named by MORVO_PREVIEW_FD, when it is one.
    static int fd_from_environment();

    bool active() const { return fd_ >= 0; }
    // Whether a frame taken now would be sent (the rate allows it).
    bool due(Clock::time_point when) const;
    // Sends the frame, downscaled and compressed, if due. A gone reader ends the preview.
    void offer(const cv::Mat& frame, Clock::time_point when);

private:
    int fd_;
    Clock::time_point last_{};
    bool sent_any_ = false;
    cv::Mat small_;
    std::vector<unsigned char> jpeg_;
};

}  // namespace morvo::detector
