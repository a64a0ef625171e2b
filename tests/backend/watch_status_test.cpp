/*
 * Checks watch_status_text, which turns WatchFacts (state, pause end, camera busy, screen locked)
 * and the current moment into the status sentence. Pause ends are built on the local clock so that
 * the same-day, next-day and later wordings can be told apart.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "watching/watch_status.h"

namespace morvo {

namespace {

// A moment on the local clock, the clock change rules of the test's zone applied.
WallClock::time_point local(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // -1 lets mktime decide whether daylight saving time applies to that moment.
    t.tm_isdst = -1;
    return WallClock::from_time_t(std::mktime(&t));
}

}  // namespace

TEST(WatchStatus, SaysWhatDetectionDoesAsThePageSaysIt) {
    using S = WatchControls::State;
    const auto now = local(2026, 3, 28, 22, 15);  // the night before Europe's clocks go forward
    const struct {
        WatchFacts facts;
        const char* text;
    } cases[] = {
        {{S::Watching, std::nullopt, false, false}, "Watching"},
        {{S::Stopped, std::nullopt, false, false}, "Stopped"},
        {{S::Paused, local(2026, 3, 28, 23, 15), false, false}, "Paused until 23:15"},
        {{S::Paused, local(2026, 3, 29, 8, 0), false, false}, "Paused until tomorrow 08:00"},
        {{S::Paused, local(2026, 3, 31, 8, 0), false, false}, "Paused until Mar 31, 08:00"},
        {{S::Paused, std::nullopt, true, false}, "Waiting for the camera (in use by another program)"},
        {{S::Paused, std::nullopt, false, true}, "Paused while the screen is locked"},
    };
    for (const auto& c : cases) EXPECT_EQ(watch_status_text(c.facts, now), c.text);
}

}  // namespace morvo
