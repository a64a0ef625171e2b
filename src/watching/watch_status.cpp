/*
 * Builds the tray's one-line status from a snapshot of the controls. watch_facts reads the state
 * and the three pending states. watch_status_text chooses the text: a pause end comes before the
 * screen lock, and the camera wait is the fallback. A pause end is shown relative to the local
 * calendar day of now.
 */
#include "watching/watch_status.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace morvo {

namespace {

std::tm local_tm(WallClock::time_point t) {
    const std::time_t s = WallClock::to_time_t(t);
    std::tm local{};
    localtime_r(&s, &local);
    return local;
}

// Days from `now`'s local day to `t`'s, counted on the calendar.
int days_apart(const std::tm& now, const std::tm& t) {
    std::tm a = now, b = t;
    a.tm_hour = b.tm_hour = 12;  // noon: a clock change never moves a day
    a.tm_min = b.tm_min = a.tm_sec = b.tm_sec = 0;
    a.tm_isdst = b.tm_isdst = -1;
    // Rounding is needed because a day with a clock change lasts 23 or 25 hours: 82800 s / 86400
    // is about 0.96, which rounds to 1.
    return static_cast<int>(std::lround(std::difftime(std::mktime(&b), std::mktime(&a)) / 86400.0));
}

std::string paused_until_text(WallClock::time_point until, WallClock::time_point now) {
    const std::tm at = local_tm(until), today = local_tm(now);
    char time[8], date[16];
    std::strftime(time, sizeof time, "%H:%M", &at);
    // Any other day count, including a negative one, gets month and day, e.g. "Paused until Dec
    // 16, 08:00".
    const int days = days_apart(today, at);
    if (days == 0) return std::string("Paused until ") + time;
    if (days == 1) return std::string("Paused until tomorrow ") + time;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(date, sizeof date, "%s %d", kMonths[at.tm_mon], at.tm_mday);
    return std::string("Paused until ") + date + ", " + time;
}

}  // namespace

std::string watch_status_text(const WatchFacts& facts, WallClock::time_point now) {
    switch (facts.state) {
        case WatchControls::State::Watching:
            return "Watching";
        case WatchControls::State::Paused:
            if (facts.paused_until) return paused_until_text(*facts.paused_until, now);
            if (facts.stepped_aside) return "Paused while the screen is locked";
            // Paused with neither a pause end nor a step aside is taken to be the camera wait; the
            // waiting flag is not read here.
            return "Waiting for the camera (in use by another program)";
        case WatchControls::State::Stopped:
            break;
    }
    return "Stopped";
}

WatchFacts watch_facts(WatchControls& controls) {
    return {controls.state(), controls.paused_until(), controls.waiting(), controls.stepped_aside()};
}

}  // namespace morvo
