/*
 * Stops detection when the screen locks and starts it again with the same settings when it
 * unlocks. Both reactions are queued on one worker thread, so a lock and the unlock after it run
 * in the order they arrived. is_locked_ and aside_ are shared under lock_ by the worker, cancel
 * and start_unless_locked; aside_ holds the settings to start at the unlock.
 */
#include "watching/screen_lock.h"

#include "common/log.h"

namespace morvo {

ScreenLockStepAside::ScreenLockStepAside(Hooks hooks) : hooks_(std::move(hooks)) {}

void ScreenLockStepAside::locked() {
    worker_.post([this] {
        {
            std::lock_guard guard(lock_);
            // A second lock signal with no unlock in between does nothing, so stop never runs
            // twice for one lock.
            if (is_locked_) return;
            is_locked_ = true;
        }
        const auto watching = hooks_.watching();
        if (!watching) {
            log::info("Screen locked");
            return;
        }
        hooks_.stop();
        std::lock_guard guard(lock_);
        aside_ = watching;
        log::info("Screen locked: detection steps aside until it is unlocked");
    });
}

void ScreenLockStepAside::unlocked() {
    worker_.post([this] {
        std::optional<DetectorSettings> resume;
        {
            std::lock_guard guard(lock_);
            if (!is_locked_) return;
            is_locked_ = false;
            // The swap moves the settings out and leaves aside_ empty, so stepped_aside turns
            // false and a repeated unlock starts nothing.
            resume.swap(aside_);
        }
        if (!resume) {
            log::info("Screen unlocked");
            return;
        }
        log::info("Screen unlocked: detection resumes");
        if (auto started = hooks_.start(*resume); !started)
            log::error("Detection could not start after the unlock: " + started.error());
    });
}

void ScreenLockStepAside::cancel() {
    std::lock_guard guard(lock_);
    aside_.reset();
}

Result<std::string> ScreenLockStepAside::start_unless_locked(const DetectorSettings& settings) {
    {
        std::lock_guard guard(lock_);
        // While locked, a start only records the settings; the unlock's swap picks them up, so a
        // pause that ends with nobody there waits for the user.
        if (is_locked_) {
            aside_ = settings;
            log::info("The screen is locked: detection starts when it is unlocked");
            return std::string("Detection starts when the screen is unlocked");
        }
    }
    return hooks_.start(settings);
}

bool ScreenLockStepAside::stepped_aside() const {
    std::lock_guard guard(lock_);
    return aside_.has_value();
}

}  // namespace morvo
