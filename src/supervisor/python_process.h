#pragma once
// The detector state shared by the commands and the output reader threads.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "supervisor/detector_settings.h"

namespace morvo {

// Output buffer of the last 100 lines, prefixed by their stream.
class DetectorLogBuffer {
public:
    static constexpr size_t kCapacity = 100;
    void clear();
    void push(std::string line);
    std::vector<std::string> snapshot() const;
    bool empty() const;
    // The last n lines joined by line feeds.
    std::string recent(size_t n) const;

private:
    mutable std::mutex lock_;
    std::deque<std::string> lines_;
};

template <class T>
class Locked {
public:
    T get() const { std::lock_guard g(lock_); return value_; }
    void set(T v) { std::lock_guard g(lock_); value_ = std::move(v); }

private:
    mutable std::mutex lock_;
    T value_{};
};

class StreamLatch;

class ExitWatch;

struct DetectorChild {
    pid_t pid = -1;
    std::shared_ptr<ExitWatch> exit;  // collects it the moment it ends
    std::shared_ptr<StreamLatch> streams;
    uint64_t preview_run = 0;  // its run of the preview frames, 0 for none
    DetectorSettings settings;  // what it was started with
};

// Lock order: child -> logs -> last_error, and child -> ready.
struct PythonProcess {
    std::mutex child_lock;
    std::optional<DetectorChild> child;  // guarded by child_lock
    // Wakes a start-up watch when the child is taken away (the app closing).
    std::condition_variable child_taken;
    std::shared_ptr<DetectorLogBuffer> logs = std::make_shared<DetectorLogBuffer>();
    std::shared_ptr<Locked<bool>> ready = std::make_shared<Locked<bool>>();
    std::shared_ptr<Locked<std::optional<std::string>>> last_error =
        std::make_shared<Locked<std::optional<std::string>>>();
};

}  // namespace morvo
