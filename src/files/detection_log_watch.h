#pragma once
// Follows the detection log while the window is hidden or minimised, when
// the page's own pollers rest: each new detection is reported, so its
// notification still comes. It looks when told the file changed, and with a
// period also every period (a stat; a read only on a change).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace morvo {

// The last detection line of a detection log's text (blank and comment lines
// left out, trimmed); "" when there is none.
std::string last_detection_line(const std::string& log_text);

class DetectionLogWatch {
public:
    static constexpr std::chrono::seconds kPeriod{3};

    // on_detection runs on the watch's own thread. Without a period the
    // watch looks only when told (file_changed).
    explicit DetectionLogWatch(std::function<void()> on_detection,
                               std::optional<std::chrono::milliseconds> period = kPeriod);
    ~DetectionLogWatch();
    DetectionLogWatch(const DetectionLogWatch&) = delete;
    DetectionLogWatch& operator=(const DetectionLogWatch&) = delete;

    // On while the page rests; lines already there when it turns on are not new.
    void set_active(bool active);
    // The log changed: an active watch looks at once. Any thread.
    void file_changed();

private:
    void run();

    const std::function<void()> on_detection_;
    const std::optional<std::chrono::milliseconds> period_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool active_ = false;  // guarded by lock_
    bool ending_ = false;  // guarded by lock_
    bool changed_file_ = false;  // guarded by lock_
    std::thread thread_;
};

}  // namespace morvo
