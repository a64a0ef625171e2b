#pragma once
// Whether the screen is locked, as the desktop says it on D-Bus: logind's
// LockedHint for this session (system bus), and the screen savers'
// ActiveChanged signals (freedesktop, GNOME) on the session bus. Where
// neither answers, nothing is reported.
#include <functional>

namespace morvo {

// on_change(true) when the screen locks, (false) when it unlocks; called on
// the window's thread. Signals are taken only from the names' owners.
void watch_screen_lock(std::function<void(bool locked)> on_change);

}  // namespace morvo
