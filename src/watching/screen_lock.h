#pragma once
// Detection steps aside while the screen is locked: nobody is at the
// computer, so the detector stops (camera light off) and starts again with
// the same settings when the screen is unlocked.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"
#include "common/threads.h"
#include "supervisor/detector_settings.h"

namespace morvo {

class ScreenLockStepAside {
public:
    struct Hooks {
        // The settings of what watches now (a running detector, or a wait for
        // the camera); none while nothing watches.
        std::function<std::optional<DetectorSettings>()> watching;
        // Stops whatever watches.
        std::function<void()> stop;
        std::function<Result<std::string>(const DetectorSettings&)> start;
    };

    explicit ScreenLockStepAside(Hooks hooks);

    // From the desktop's signals, on any thread; the work runs on a thread
    // of its own, in order, so a start never holds up the window.
    void locked();
    void unlocked();
    // A start, stop or pause by hand: the unlock starts nothing.
    void cancel();
    // Starts now, or, while the screen is locked, at the unlock (a pause
    // that ends while nobody is there).
    Result<std::string> start_unless_locked(const DetectorSettings& settings);
    bool stepped_aside() const;

private:
    const Hooks hooks_;
    WorkerPool worker_{1};
    mutable std::mutex lock_;
    bool is_locked_ = false;                 // guarded by lock_
    std::optional<DetectorSettings> aside_;  // guarded by lock_
};

}  // namespace morvo
