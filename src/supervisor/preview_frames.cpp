/*
 * Keeps the newest preview JPEG for the current detector run. begin_run hands out a run id. A
 * reader thread publishes each datagram under that id and ends the run when the socket closes.
 * Calls that carry an older id are ignored, so a late reader of a finished run cannot overwrite or
 * clear a newer run's frame.
 */
#include "supervisor/preview_frames.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/threads.h"

namespace morvo {

namespace {

// Larger than any preview frame (640 pixels wide, JPEG).
constexpr size_t kMaxFrame = 1 << 20;

}  // namespace

uint64_t PreviewFrames::begin_run() {
    std::lock_guard guard(lock_);
    jpeg_.reset();
    return ++run_;
}

void PreviewFrames::publish(uint64_t run, std::string jpeg) {
    // Allocated before locking, to keep the lock short.
    auto frame = std::make_shared<const std::string>(std::move(jpeg));
    std::lock_guard guard(lock_);
    if (run != run_) return;
    jpeg_ = std::move(frame);
    // number_ never resets, even in begin_run. The first frame of a new run is therefore still
    // newer than any number a page has already seen.
    ++number_;
}

void PreviewFrames::end_run(uint64_t run) {
    std::lock_guard guard(lock_);
    if (run != run_) return;
    jpeg_.reset();
}

std::optional<PreviewFrames::Frame> PreviewFrames::newer_than(uint64_t after) const {
    std::lock_guard guard(lock_);
    if (!jpeg_ || number_ <= after) return std::nullopt;
    return Frame{number_, jpeg_};
}

bool start_preview_reader(int fd, std::shared_ptr<PreviewFrames> frames, uint64_t run) {
    const bool started = start_detached_thread([fd, frames = std::move(frames), run] {
        std::vector<char> buffer(kMaxFrame);
        for (;;) {
            // MSG_TRUNC makes recv return the datagram's full length. A frame over kMaxFrame then
            // shows as n above the buffer size and is skipped, never published cut short.
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the detector has gone
            if (static_cast<size_t>(n) > buffer.size()) continue;  // cut short: not a whole frame
            frames->publish(run, std::string(buffer.data(), static_cast<size_t>(n)));
        }
        ::close(fd);
        // Clears the frame only if no newer run has begun since.
        frames->end_run(run);
    });
    if (!started) ::close(fd);
    return started;
}

}  // namespace morvo
