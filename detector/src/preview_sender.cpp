#include "preview_sender.h"

#include <sys/socket.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cstdlib>

namespace morvo::detector {

namespace {

constexpr int kJpegQuality = 70;
// Room for a few frames in the socket; any more are dropped.
constexpr int kSendBuffer = 512 * 1024;

}  // namespace

int PreviewSender::fd_from_environment() {
    const char* value = std::getenv("MORVO_PREVIEW_FD");
    if (!value || !*value) return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end || fd < 3 || fd > 1024) return -1;
    int type = 0;
    socklen_t size = sizeof type;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET) return -1;
    return static_cast<int>(fd);
}

PreviewSender::PreviewSender(int fd) : fd_(fd) {
    if (fd_ < 0) return;
    const int size = kSendBuffer;
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

PreviewSender::~PreviewSender() {
    if (fd_ >= 0) ::close(fd_);
}

bool PreviewSender::due(Clock::time_point when) const {
    // A little short of the full gap, so a 30 fps camera gives every other frame.
    const auto gap = std::chrono::duration<double>(0.9 / kMaxFps);
    return active() && (!sent_any_ || when - last_ >= gap);
}

void PreviewSender::offer(const cv::Mat& frame, Clock::time_point when) {
    if (!due(when) || frame.empty()) return;
    last_ = when;
    sent_any_ = true;
    const double scale = std::min(1.0, static_cast<double>(kWidth) / frame.cols);
    if (scale < 1.0) cv::resize(frame, small_, cv::Size(), scale, scale, cv::INTER_AREA);
    else small_ = frame;
    if (!cv::imencode(".jpg", small_, jpeg_, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) return;
    if (::send(fd_, jpeg_.data(), jpeg_.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR) return;  // dropped
    // The app closed its end: nobody watches any more.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace morvo::detector
