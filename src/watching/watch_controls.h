#pragma once
// What the user does with detection, from the page or the tray, in one
// place: a choice by hand ends what the app chose for them (a pause, a wait
// for the camera, a step aside for the locked screen).
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"
#include "watching/camera_wait.h"
#include "watching/detection_pause.h"
#include "supervisor/detector_settings.h"
#include "watching/screen_lock.h"
#include "supervisor/supervisor.h"

namespace morvo {

enum class PauseChoice { FifteenMinutes, OneHour, UntilTomorrow };

// The hour "until tomorrow" ends at: the next morning, not the middle of the night.
constexpr int kTomorrowHour = 8;

// When a pause chosen now ends, on the local clock.
WallClock::time_point pause_end(PauseChoice choice, WallClock::time_point now = WallClock::now());

class WatchControls {
public:
    enum class State { Watching, Paused, Stopped };

    WatchControls(DetectorSupervisor& detector, DetectionPause& pause, CameraWait& wait, ScreenLockStepAside& lock);

    Result<std::string> start(const DetectorSettings& settings);
    Result<std::string> stop();
    // Stops whatever detection is doing: a running detector, a pause, a wait
    // for the camera or a step aside for the locked screen; nothing starts
    // again by itself.
    Status stop_all();
    Status pause(WallClock::time_point until, const DetectorSettings& settings);
    Result<std::string> resume();
    void cancel_pause();
    void stop_waiting();
    // Takes up a pause that was under way when the app last ended.
    void restore_pause();

    // Runs after each change made through these controls, on the thread
    // that made it. What changes by itself (a pause or a wait that ends, a
    // detector that dies) is not told: it happens only while not stopped.
    void on_change(std::function<void()> handler);

    // The page's current choice of alert, volume and camera, for starts
    // and pauses that do not come from the page (the tray).
    void remember(const DetectorSettings& settings);
    DetectorSettings remembered() const;

    // Watching: a detector runs; paused: paused, waiting for the camera or
    // stepped aside for the locked screen.
    State state();
    std::optional<WallClock::time_point> paused_until() const { return pause_.paused_until(); }
    bool waiting() const { return wait_.waiting(); }
    bool stepped_aside() const { return lock_.stepped_aside(); }

private:
    void overrule();
    void changed();

    DetectorSupervisor& detector_;
    DetectionPause& pause_;
    CameraWait& wait_;
    ScreenLockStepAside& lock_;
    mutable std::mutex lock_remembered_;
    DetectorSettings remembered_{"beep-warning.mp3", std::nullopt, ""};
    mutable std::mutex lock_handler_;
    std::function<void()> on_change_;
};

}  // namespace morvo
