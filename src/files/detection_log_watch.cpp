/*
 * Runs a background thread that, while active, compares the detection log's stamp and last
 * detection line with what it saw before, and calls on_detection_ when a new line appears. The
 * public methods only change flags under lock_ and notify changed_; run waits on these. Each
 * activation takes a fresh baseline, so lines already present when the watch turns on are not
 * reported. The destructor sets ending_ and joins the thread.
 */
#include "files/detection_log_watch.h"

#include <optional>

#include "files/detection_log.h"

namespace morvo {

// Walks back one line at a time from the end. For "# h\nA\n\n" the two empty lines are skipped,
// then "A" is returned before the "# h" comment is ever reached.
std::string last_detection_line(const std::string& log_text) {
    size_t end = log_text.size();
    while (end > 0) {
        const size_t start = log_text.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = log_text.substr(from, end - from);
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[0] != '#') {
            const size_t last = line.find_last_not_of(" \t\r");
            return line.substr(first, last - first + 1);
        }
        if (start == std::string::npos) break;
        end = start;
    }
    return "";
}

DetectionLogWatch::DetectionLogWatch(std::function<void()> on_detection,
                                     std::optional<std::chrono::milliseconds> period)
    : on_detection_(std::move(on_detection)), period_(period), thread_([this] { run(); }) {}

DetectionLogWatch::~DetectionLogWatch() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DetectionLogWatch::set_active(bool active) {
    {
        std::lock_guard guard(lock_);
        // A call that does not change the state returns without notifying. Each turn from off to
        // on restarts the outer loop, which takes the baseline again.
        if (active_ == active) return;
        active_ = active;
    }
    changed_.notify_all();
}

void DetectionLogWatch::file_changed() {
    {
        std::lock_guard guard(lock_);
        changed_file_ = true;
    }
    changed_.notify_all();
}

void DetectionLogWatch::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return ending_ || active_; });
        if (ending_) return;
        guard.unlock();
        // What is there when the watch begins is not new.
        std::optional<std::string> stamp;
        if (auto s = get_log_file_stamp()) stamp = *s;
        std::string last;
        if (auto text = read_log_file()) last = last_detection_line(*text);
        guard.lock();
        while (!ending_ && active_) {
            const auto stop_or_look = [this] { return ending_ || !active_ || changed_file_; };
            // With a period, a timeout also leads to a look; without one, only file_changed wakes
            // the loop.
            if (period_) changed_.wait_for(guard, *period_, stop_or_look);
            else changed_.wait(guard, stop_or_look);
            if (ending_ || !active_) break;
            // Cleared before the lock is released, so a file_changed arriving during the read
            // causes one more look.
            changed_file_ = false;
            guard.unlock();
            auto now = get_log_file_stamp();
            bool detected = false;
            // A failed stat skips this look and keeps the old stamp.
            if (now && (!stamp || *now != *stamp)) {
                stamp = *now;
                if (auto text = read_log_file()) {
                    const std::string line = last_detection_line(*text);
                    // A changed file whose last detection line is the same, or empty, is not a new
                    // detection.
                    detected = !line.empty() && line != last;
                    last = line;
                }
            }
            // Runs with lock_ released, so the callback may call set_active or file_changed
            // without blocking on it.
            if (detected) on_detection_();
            guard.lock();
        }
    }
}

}  // namespace morvo
