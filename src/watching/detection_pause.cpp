/*
 * Pauses detection until a wall-clock moment and restarts it then. pause stops the detector, keeps
 * the end time and settings in a JSON file, and arms the timer thread, whose run calls start_ with
 * those settings once the moment passes. restore reloads a kept pause at launch and drops it if it
 * is unreadable or already over. resume and cancel end a pause early. Every path that ends a pause
 * removes the file, while the destructor leaves it for the next launch. pending_ is guarded by
 * lock_, and each change is followed by a notify so the timer re-reads it.
 */
#include "watching/detection_pause.h"

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/text.h"
#include "files/file_io.h"

namespace morvo {

using nlohmann::json;

std::string local_moment(WallClock::time_point t) { return local_timestamp(WallClock::to_time_t(t)); }

namespace {

// Milliseconds since the epoch are how the file stores until; from_epoch_ms reads them back.
int64_t epoch_ms(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

WallClock::time_point from_epoch_ms(int64_t ms) { return WallClock::time_point(std::chrono::milliseconds(ms)); }

}  // namespace

DetectionPause::DetectionPause(std::filesystem::path file, Start start, Stop stop)
    : file_(std::move(file)), start_(std::move(start)), stop_(std::move(stop)), timer_([this] { run(); }) {}

DetectionPause::~DetectionPause() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    timer_.join();
}

void DetectionPause::restore() {
    auto text = read_utf8_file(file_);
    // A missing or unreadable file yields no text, so nothing is restored.
    if (!text) return;  // no pause was kept
    Pending pending;
    try {
        const json kept = json::parse(*text);
        pending.until = from_epoch_ms(kept.at("until").get<int64_t>());
        pending.settings.alert = kept.at("alert").get<std::string>();
        // A missing or null volume leaves it unset, and a missing camera becomes empty.
        if (kept.contains("volume") && !kept["volume"].is_null()) pending.settings.volume = kept["volume"].get<uint8_t>();
        pending.settings.camera = kept.value("camera", std::string());
    } catch (const json::exception& e) {
        log::warn(std::string("The kept pause could not be read and is dropped: ") + e.what());
        forget_file();
        return;
    }
    // A pause that ended while the app was closed starts nothing; its file is just removed.
    if (pending.until <= WallClock::now()) {
        log::info("The pause until " + local_moment(pending.until) + " ended while Morvo was closed");
        forget_file();
        return;
    }
    log::info("Detection stays paused until " + local_moment(pending.until));
    {
        std::lock_guard guard(lock_);
        pending_ = std::move(pending);
    }
    changed_.notify_all();
}

Status DetectionPause::pause(WallClock::time_point until, DetectorSettings settings) {
    if (until <= WallClock::now()) return Error{"The pause must end in the future"};
    Pending pending{until, std::move(settings)};
    // A failed write still pauses this session, just not across a restart.
    if (auto kept = keep(pending); !kept) log::warn("The pause is not kept for the next start: " + kept.error());
    stop_();
    {
        std::lock_guard guard(lock_);
        pending_ = std::move(pending);
    }
    changed_.notify_all();
    log::info("Detection paused until " + local_moment(until));
    return success();
}

Result<std::string> DetectionPause::resume() {
    std::optional<Pending> pending;
    {
        std::lock_guard guard(lock_);
        // The swap takes the pause out under the lock, so the timer and resume cannot both start
        // it.
        pending.swap(pending_);
    }
    changed_.notify_all();
    if (!pending) return Error{"Detection is not paused"};
    forget_file();
    log::info("Detection resumed by the user");
    return start_(pending->settings);
}

void DetectionPause::cancel() {
    bool had = false;
    {
        std::lock_guard guard(lock_);
        had = pending_.has_value();
        pending_.reset();
    }
    // Nothing was paused, so there is no notify, no file removal and no log.
    if (!had) return;
    changed_.notify_all();
    forget_file();
    log::info("The pause is over: detection was started or stopped by hand");
}

std::optional<WallClock::time_point> DetectionPause::paused_until() const {
    std::lock_guard guard(lock_);
    if (!pending_) return std::nullopt;
    return pending_->until;
}

void DetectionPause::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        if (ending_) return;
        if (!pending_) {
            // An untimed wait that only a change or the destructor ends; a spurious wakeup just
            // loops.
            changed_.wait(guard);
            continue;
        }
        const auto until = pending_->until;
        // The wall clock: a pause until 14:30 ends at 14:30 after a suspend too.
        if (changed_.wait_until(guard, until) == std::cv_status::no_timeout && WallClock::now() < until) continue;
        // Re-checked after waking. For example, a pause moved from 14:30 to 15:00 has a different
        // until and goes back to waiting, and a cancelled pause starts nothing.
        if (ending_ || !pending_ || pending_->until != until || WallClock::now() < until) continue;
        const DetectorSettings settings = pending_->settings;
        pending_.reset();
        // Unlocked for the file removal and start_, so commands and the destructor are not blocked
        // while the detector starts.
        guard.unlock();
        forget_file();
        log::info("Detection resumed: the pause until " + local_moment(until) + " ended");
        if (auto started = start_(settings); !started) log::error("Detection could not start after the pause: " + started.error());
        guard.lock();
    }
}

Status DetectionPause::keep(const Pending& pending) {
    // volume is written as null when unset, which restore reads back as no volume.
    json kept = {{"until", epoch_ms(pending.until)},
                 {"alert", pending.settings.alert},
                 {"volume", nullptr},
                 {"camera", pending.settings.camera}};
    if (pending.settings.volume) kept["volume"] = *pending.settings.volume;
    return replace_file(file_, kept.dump());
}

void DetectionPause::forget_file() {
    std::error_code ec;
    // The error_code overload reports a file that is already gone, or cannot be removed, in ec
    // instead of throwing.
    std::filesystem::remove(file_, ec);
}

}  // namespace morvo
