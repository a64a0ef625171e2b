#include "watching/watch_controls.h"

#include <ctime>

namespace morvo {

WallClock::time_point pause_end(PauseChoice choice, WallClock::time_point now) {
    if (choice == PauseChoice::FifteenMinutes) return now + std::chrono::minutes(15);
    if (choice == PauseChoice::OneHour) return now + std::chrono::hours(1);
    const std::time_t t = WallClock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_mday += 1;  // mktime carries it over the month's end
    local.tm_hour = kTomorrowHour;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // whatever the clock says tomorrow
    return WallClock::from_time_t(std::mktime(&local));
}

WatchControls::WatchControls(DetectorSupervisor& detector, DetectionPause& pause, CameraWait& wait,
                             ScreenLockStepAside& lock)
    : detector_(detector), pause_(pause), wait_(wait), lock_(lock) {}

void WatchControls::overrule() {
    pause_.cancel();
    wait_.cancel();
    lock_.cancel();
}

Result<std::string> WatchControls::start(const DetectorSettings& settings) {
    overrule();
    return detector_.start(settings);
}

Result<std::string> WatchControls::stop() {
    overrule();
    return detector_.stop_detector();
}

Status WatchControls::stop_all() {
    overrule();
    if (!detector_.running_settings()) return success();
    if (auto stopped = detector_.stop_detector(); !stopped) return Error{stopped.error()};
    return success();
}

Status WatchControls::pause(WallClock::time_point until, const DetectorSettings& settings) {
    wait_.cancel();
    lock_.cancel();
    return pause_.pause(until, settings);
}

Result<std::string> WatchControls::resume() { return pause_.resume(); }

void WatchControls::cancel_pause() { pause_.cancel(); }

void WatchControls::stop_waiting() { wait_.cancel(); }

void WatchControls::remember(const DetectorSettings& settings) {
    std::lock_guard guard(lock_remembered_);
    remembered_ = settings;
}

DetectorSettings WatchControls::remembered() const {
    std::lock_guard guard(lock_remembered_);
    return remembered_;
}

WatchControls::State WatchControls::state() {
    if (detector_.running_settings()) return State::Watching;
    if (pause_.paused_until() || wait_.waiting() || lock_.stepped_aside()) return State::Paused;
    return State::Stopped;
}

}  // namespace morvo
