/*
 * Turns the user's detection commands into calls on the supervisor, the pause, the camera wait and
 * the screen-lock step aside, and works out when a chosen pause ends. A start, stop or stop-all
 * first cancels all three automatic states, so none of them starts or stops the detector
 * afterwards. Each command then runs the change handler. The remembered settings and the handler
 * each have their own mutex.
 */
#include "watching/watch_controls.h"

#include <ctime>

namespace morvo {

WallClock::time_point pause_end(PauseChoice choice, WallClock::time_point now) {
    if (choice == PauseChoice::FifteenMinutes) return now + std::chrono::minutes(15);
    if (choice == PauseChoice::OneHour) return now + std::chrono::hours(1);
    const std::time_t t = WallClock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // For example, 23:10 on the 31st becomes day 32 at 08:00, which mktime turns into 08:00 on the
    // 1st of the next month.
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

void WatchControls::on_change(std::function<void()> handler) {
    std::lock_guard guard(lock_handler_);
    on_change_ = std::move(handler);
}

void WatchControls::changed() {
    // The handler is copied under the mutex and called outside it, so a handler that calls
    // on_change does not deadlock on lock_handler_.
    std::function<void()> handler;
    {
        std::lock_guard guard(lock_handler_);
        handler = on_change_;
    }
    if (handler) handler();
}

Result<std::string> WatchControls::start(const DetectorSettings& settings) {
    overrule();
    auto started = detector_.start(settings);
    changed();
    return started;
}

Result<std::string> WatchControls::stop() {
    overrule();
    auto stopped = detector_.stop_detector();
    changed();
    return stopped;
}

Status WatchControls::stop_all() {
    overrule();
    Status done = success();
    // Only a running detector is stopped, so stop-all succeeds when nothing runs.
    if (detector_.running_settings())
        if (auto stopped = detector_.stop_detector(); !stopped) done = Error{stopped.error()};
    changed();
    return done;
}

Status WatchControls::pause(WallClock::time_point until, const DetectorSettings& settings) {
    // The wait and step aside are cancelled here, but not the pause, because pause_.pause replaces
    // a pause under way by itself.
    wait_.cancel();
    lock_.cancel();
    auto paused = pause_.pause(until, settings);
    changed();
    return paused;
}

Result<std::string> WatchControls::resume() {
    auto resumed = pause_.resume();
    changed();
    return resumed;
}

void WatchControls::cancel_pause() {
    pause_.cancel();
    changed();
}

void WatchControls::stop_waiting() {
    wait_.cancel();
    changed();
}

void WatchControls::restore_pause() {
    pause_.restore();
    changed();
}

void WatchControls::remember(const DetectorSettings& settings) {
    std::lock_guard guard(lock_remembered_);
    remembered_ = settings;
}

DetectorSettings WatchControls::remembered() const {
    std::lock_guard guard(lock_remembered_);
    return remembered_;
}

WatchControls::State WatchControls::state() {
    // A running detector wins. Without one, a pause, a wait or a step aside each count as Paused.
    if (detector_.running_settings()) return State::Watching;
    if (pause_.paused_until() || wait_.waiting() || lock_.stepped_aside()) return State::Paused;
    return State::Stopped;
}

}  // namespace morvo
