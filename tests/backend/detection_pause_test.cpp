/*
 * Tests DetectionPause, which stops the detector when a pause begins and starts it again with the
 * saved settings when the pause ends. It also keeps the pause in a file, so a later instance can
 * restore it or drop it. pause_end, which turns a pause choice into an end time, is tested too.
 * Start and stop are callbacks, so FakeDetector records what they were asked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "watching/detection_pause.h"
#include "watching/watch_controls.h"
#include "test_home.h"

namespace morvo {

using namespace std::chrono_literals;
using testing::eventually;
using testing::read_text;
using testing::write_text;

namespace {

// The detector as the pause sees it: what was started, how often it was stopped.
struct FakeDetector {
    // Guards started, since the start callback may run away from the test thread when a pause
    // ends.
    std::mutex lock;
    std::vector<std::string> started;  // "alert/volume"
    std::atomic<int> stops{0};

    DetectionPause::Start start() {
        return [this](const DetectorSettings& s) -> Result<std::string> {
            std::lock_guard guard(lock);
            // Each start is recorded as alert/volume, with none for an absent volume: for example
            // chime/40 or silent/none.
            started.push_back(s.alert + "/" + (s.volume ? std::to_string(*s.volume) : "none"));
            return std::string("started");
        };
    }
    DetectionPause::Stop stop() {
        return [this] { ++stops; };
    }
    // Returns a copy taken under the lock.
    std::vector<std::string> starts() {
        std::lock_guard guard(lock);
        return started;
    }
};

}  // namespace

class Pause : public testing::TempHomeTest {
protected:
    // The pause file lives under root_, not the app data directory.
    std::filesystem::path file() const { return root_ / "morvo_pause.json"; }
    FakeDetector detector_;
};

TEST_F(Pause, StopsThenStartsWithTheSameSettingsWhenItEnds) {
    DetectionPause pause(file(), detector_.start(), detector_.stop());
    const auto until = WallClock::now() + 300ms;
    // Beginning a pause stops the detector at once and writes the file; the start waits for the
    // end.
    ASSERT_TRUE(pause.pause(until, {"chime", 40}));
    EXPECT_EQ(detector_.stops, 1);
    EXPECT_EQ(pause.paused_until(), until);
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_TRUE(detector_.starts().empty());

    // The end comes about 300 ms later. After it the file is gone and both the pause and its end
    // are logged in local time.
    ASSERT_TRUE(eventually([&] { return !detector_.starts().empty(); }));
    EXPECT_EQ(detector_.starts(), std::vector<std::string>{"chime/40"});
    EXPECT_EQ(pause.paused_until(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_NE(log_text().find("[INFO] Detection paused until " + local_moment(until)), std::string::npos);
    EXPECT_NE(log_text().find("[INFO] Detection resumed: the pause until " + local_moment(until) + " ended"),
              std::string::npos);
}

TEST_F(Pause, ANewPauseReplacesTheOldAndResumeOrCancelEndItAtOnce) {
    DetectionPause pause(file(), detector_.start(), detector_.stop());
    ASSERT_TRUE(pause.pause(WallClock::now() + 200ms, {"chime", 40}));
    // The second pause replaces the first end and its settings, so the 200 ms end starts nothing
    // and resume uses silent/none.
    ASSERT_TRUE(pause.pause(WallClock::now() + 1h, {"silent", std::nullopt}));
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(detector_.starts().empty());  // the first end was replaced

    ASSERT_TRUE(pause.resume());
    EXPECT_EQ(detector_.starts(), std::vector<std::string>{"silent/none"});
    EXPECT_FALSE(pause.resume());  // nothing to resume now
    EXPECT_FALSE(std::filesystem::exists(file()));

    ASSERT_TRUE(pause.pause(WallClock::now() + 200ms, {"chime", 40}));
    // Cancelling ends the pause without starting the detector, so only the earlier start is
    // counted.
    pause.cancel();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(detector_.starts().size(), 1u);
    EXPECT_EQ(pause.paused_until(), std::nullopt);
    // An end already in the past is refused.
    EXPECT_FALSE(pause.pause(WallClock::now() - 1s, {"chime", 40}));
}

TEST_F(Pause, AKeptPauseOutlivesARestartUnlessItEndedMeanwhile) {
    const auto until = WallClock::now() + 400ms;
    {
        DetectionPause first(file(), detector_.start(), detector_.stop());
        ASSERT_TRUE(first.pause(until, {"bell", 75}));
    }  // the app ends while paused
    // Destroying an instance while paused starts nothing and leaves the file for the next
    // instance.
    EXPECT_TRUE(detector_.starts().empty());

    DetectionPause second(file(), detector_.start(), detector_.stop());
    second.restore();
    // Compared only to the millisecond, since the end read back from the file matches only to that
    // precision.
    EXPECT_EQ(std::chrono::floor<std::chrono::milliseconds>(*second.paused_until()),
              std::chrono::floor<std::chrono::milliseconds>(until));
    ASSERT_TRUE(eventually([&] { return !detector_.starts().empty(); }));
    EXPECT_EQ(detector_.starts(), std::vector<std::string>{"bell/75"});

    const struct {
        const char* kept;
        const char* logged;
    } cases[] = {
        {R"({"until": 1000, "alert": "bell", "volume": 75})", "ended while Morvo was closed"},
        {R"({"until": "soon"})", "[WARN] The kept pause could not be read and is dropped"},
        {"\x01not json", "[WARN] The kept pause could not be read and is dropped"},
    };
    for (const auto& c : cases) {
        write_text(file(), c.kept);
        DetectionPause later(file(), detector_.start(), detector_.stop());
        later.restore();
        EXPECT_EQ(later.paused_until(), std::nullopt) << c.kept;
        EXPECT_FALSE(std::filesystem::exists(file())) << c.kept;
        EXPECT_NE(log_text().find(c.logged), std::string::npos) << c.kept;
    }
    // Only the restored bell/75 pause ever started the detector; a pause that ended while closed
    // is not restarted.
    EXPECT_EQ(detector_.starts().size(), 1u);
}

}  // namespace morvo

namespace morvo {

TEST(PauseEnd, FifteenMinutesAnHourOrTomorrowMorning) {
    // 22:40 on 31 January in local time, with DST left to mktime. The next morning falls in
    // February, giving 2025-02-01 08:00:00.
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 22;
    local.tm_min = 40;
    local.tm_isdst = -1;
    const auto now = WallClock::from_time_t(std::mktime(&local));
    EXPECT_EQ(pause_end(PauseChoice::FifteenMinutes, now) - now, std::chrono::minutes(15));
    EXPECT_EQ(pause_end(PauseChoice::OneHour, now) - now, std::chrono::hours(1));
    EXPECT_EQ(local_moment(pause_end(PauseChoice::UntilTomorrow, now)), "2025-02-01 08:00:00");
}

}  // namespace morvo
