#include "desktop/file_change_watch.h"

#include <gio/gio.h>

#include "common/log.h"

namespace morvo {

bool watch_file_changes(const std::filesystem::path& file, std::function<void()> on_change) {
    GFile* gfile = g_file_new_for_path(file.c_str());
    GError* error = nullptr;
    GFileMonitor* monitor = g_file_monitor_file(gfile, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    g_object_unref(gfile);
    if (!monitor) {
        log::warn("Cannot watch " + file.string() + " for changes: " + (error ? error->message : "unknown error"));
        g_clear_error(&error);
        return false;
    }
    auto* handler = new std::function<void()>(std::move(on_change));
    g_signal_connect_data(
        monitor, "changed",
        G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
            // A write is told once, when it is done (the writer closed the
            // file, or it paused); its CHANGED events before would each start a
            // reading of the whole log. Attribute changes leave the text as it was.
            if (event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED ||
                event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT || event == G_FILE_MONITOR_EVENT_UNMOUNTED)
                return;
            (*static_cast<std::function<void()>*>(data))();
        }),
        handler, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags{});
    // The monitor is kept for the life of the process (its reference is never dropped).
    return true;
}

}  // namespace morvo
