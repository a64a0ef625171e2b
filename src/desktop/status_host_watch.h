#pragma once
// Whether the desktop has a panel that shows tray items: a StatusNotifierItem
// host registered with the session's org.kde.StatusNotifierWatcher. Stock
// GNOME without an extension has none, and an item there is never seen.
#include <functional>

namespace morvo {

// Main thread. Calls on_change with the first answer and with every change
// after it (the watcher or its host coming or going).
void watch_status_host(std::function<void(bool present)> on_change);

}  // namespace morvo
