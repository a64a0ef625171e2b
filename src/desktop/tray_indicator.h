#pragma once
// Morvo in the panel (StatusNotifierItem through libayatana-appindicator):
// Morvo's mark showing watching, paused or stopped, and a menu with a status
// line ("Paused until 14:30"), Start or Stop (also while paused), the pause
// choices, Resume (not while the screen is locked: unlocking resumes), Open
// Morvo and Quit. Without a tray host the icon is simply not shown.
#include <functional>

#include "watching/watch_controls.h"

namespace morvo {

struct TrayWindow {
    std::function<void()> open;  // bring the window back (it may be hidden)
    std::function<void()> quit;  // end the app, whatever closing the window does
    // Watching, paused or stopped changed, whoever changed it (the page learns it so).
    std::function<void()> state_changed;
};

// Main thread; the controls outlive the process's event loop.
void show_tray_indicator(WatchControls& controls, TrayWindow window);

}  // namespace morvo
