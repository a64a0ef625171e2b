#pragma once
// One line saying what detection is doing now, as the page's Live Monitor says
// it: for the tray's menu, which has no room for more.
#include <optional>
#include <string>

#include "watching/watch_controls.h"

namespace morvo {

struct WatchFacts {
    WatchControls::State state = WatchControls::State::Stopped;
    std::optional<WallClock::time_point> paused_until;
    bool waiting = false;
    bool stepped_aside = false;
};

// "Watching", "Paused until 14:30", "Paused until tomorrow 08:00", "Paused
// until Dec 16, 08:00", "Waiting for the camera (in use by another program)",
// "Paused while the screen is locked" or "Stopped", on the local clock.
std::string watch_status_text(const WatchFacts& facts, WallClock::time_point now = WallClock::now());

// What the controls say now.
WatchFacts watch_facts(WatchControls& controls);

}  // namespace morvo
