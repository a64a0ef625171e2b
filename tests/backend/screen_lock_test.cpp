/*
 * Tests ScreenLockStepAside, which stops detection when the screen locks and starts it again with
 * the same settings on unlock. FakeWatch hands it three hooks: read the running settings, stop,
 * and start. The hooks record stop and start events under the fake's own mutex, because the lock's
 * work runs on another thread. settle waits 200 ms for that work before each check.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "watching/screen_lock.h"
#include "test_home.h"

namespace morvo {

using namespace std::chrono_literals;

namespace {

// The detector as the lock sees it.
struct FakeWatch {
    std::mutex lock;
    std::optional<DetectorSettings> running;
    std::vector<std::string> events;

    // The hooks in order: the current settings (none when stopped), stop, and start with settings,
    // which here always succeeds and records alert and camera.
    ScreenLockStepAside::Hooks hooks() {
        return {[this] {
                    std::lock_guard g(lock);
                    return running;
                },
                [this] {
                    std::lock_guard g(lock);
                    running.reset();
                    events.push_back("stop");
                },
                [this](const DetectorSettings& s) -> Result<std::string> {
                    std::lock_guard g(lock);
                    running = s;
                    events.push_back("start " + s.alert + " " + s.camera);
                    return std::string("started");
                }};
    }
    std::vector<std::string> seen() {
        std::lock_guard g(lock);
        return events;
    }
};

// The lock's work runs on a thread of its own; the fakes take microseconds.
void settle(ScreenLockStepAside&) { std::this_thread::sleep_for(200ms); }

}  // namespace

class ScreenLock : public testing::TempHomeTest {};

TEST_F(ScreenLock, StepsAsideWhileLockedAndResumesWithTheSameSettings) {
    FakeWatch watch;
    watch.running = DetectorSettings{"chime", 40, "/dev/video2"};
    ScreenLockStepAside aside(watch.hooks());
    // Two lock signals give one stop, and unlock starts again with the settings saved at lock
    // time.
    aside.locked();
    aside.locked();  // a second signal changes nothing
    settle(aside);
    EXPECT_EQ(watch.seen(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(aside.stepped_aside());
    aside.unlocked();
    settle(aside);
    EXPECT_EQ(watch.seen(), (std::vector<std::string>{"stop", "start chime /dev/video2"}));
    EXPECT_FALSE(aside.stepped_aside());
    EXPECT_NE(log_text().find("[INFO] Screen locked: detection steps aside until it is unlocked"), std::string::npos);
    EXPECT_NE(log_text().find("[INFO] Screen unlocked: detection resumes"), std::string::npos);
}

// Locking with nothing running saves no settings, so unlock starts nothing. Later, cancel drops
// the saved settings, so unlock starts nothing even though detection ran before the lock.
TEST_F(ScreenLock, NothingWatchingOrAHandChoiceMeansNothingStartsOnUnlock) {
    FakeWatch watch;
    ScreenLockStepAside aside(watch.hooks());
    aside.locked();
    aside.unlocked();
    settle(aside);
    EXPECT_TRUE(watch.seen().empty());

    watch.running = DetectorSettings{"silent", std::nullopt, ""};
    aside.locked();
    settle(aside);
    aside.cancel();  // stopped by hand from the tray while locked
    aside.unlocked();
    settle(aside);
    EXPECT_EQ(watch.seen(), std::vector<std::string>{"stop"});
}

TEST_F(ScreenLock, APauseThatEndsWhileLockedStartsAtTheUnlock) {
    FakeWatch watch;
    ScreenLockStepAside aside(watch.hooks());
    // Outside a lock, start_unless_locked starts at once.
    ASSERT_TRUE(aside.start_unless_locked({"bell", 75, ""}));
    EXPECT_EQ(watch.seen(), std::vector<std::string>{"start bell "});
    watch.running.reset();
    aside.locked();
    settle(aside);
    // While locked, the call succeeds without starting and saves the settings; the second start
    // appears only after unlock.
    ASSERT_TRUE(aside.start_unless_locked({"bell", 75, ""}));
    EXPECT_EQ(watch.seen().size(), 1u);
    aside.unlocked();
    settle(aside);
    EXPECT_EQ(watch.seen(), (std::vector<std::string>{"start bell ", "start bell "}));
}

}  // namespace morvo
