#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "supervisor/python_process.h"

namespace morvo {

enum class DetectorStream { Stdout, Stderr };

// Counts the open output streams of one run, so an exit report can wait for
// the last lines the detector wrote before it died.
class StreamLatch {
public:
    void opened();
    void closed();
    // True when every stream has ended within the timeout.
    bool wait_closed(std::chrono::milliseconds timeout);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int open_ = 0;
};

// Reads the detector's stream line by line on a detached thread, logging and
// buffering each line; the thread owns fd and closes it at end of file.
// Returns false when the thread cannot be started (fd is then closed).
bool start_output_reader(int fd, DetectorStream stream, std::shared_ptr<DetectorLogBuffer> logs,
                         std::shared_ptr<Locked<bool>> ready, std::shared_ptr<StreamLatch> latch);

// The longest line kept; the rest of a longer line is dropped.
inline constexpr size_t kMaxDetectorLine = 64 * 1024;

}  // namespace morvo
