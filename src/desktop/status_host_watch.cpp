/*
 * Tracks whether a tray host is registered. Once the session bus arrives, the OwnerSignals member
 * follows the watcher's owner and its signals. Each new owner or watcher signal triggers a Get of
 * IsStatusNotifierHostRegistered, and the reply goes through report, which passes only changes to
 * the stored callback. All state lives in one static HostWatch.
 */
#include "desktop/status_host_watch.h"

#include <gio/gio.h>

#include <optional>
#include <string>

#include "common/log.h"
#include "desktop/owner_signals.h"

namespace morvo {

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kPath = "/StatusNotifierWatcher";

// Declared ahead because the HostWatch member initializer names both.
void on_watcher_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer);
void on_watcher_owner(const std::string& owner);

struct HostWatch {
    std::function<void(bool)> on_change;
    // Empty until the first report, so that first answer reaches on_change even when it is false.
    std::optional<bool> present;
    GDBusConnection* bus = nullptr;
    std::string owner;  // the watcher's unique name, "" while there is none
    OwnerSignals signals{kWatcher, nullptr, kPath, on_watcher_signal, nullptr, on_watcher_owner};
};

HostWatch& watch() {
    static HostWatch w;
    return w;
}

void report(bool present) {
    auto& w = watch();
    if (w.present == present) return;
    w.present = present;
    log::info(present ? "A panel shows tray items" : "No panel shows tray items: closing the window ends the app");
    w.on_change(present);
}

void on_property(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    gboolean registered = FALSE;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) registered = g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    // A failed call or a non-boolean value counts as absent, and so does a reply arriving after
    // the owner left.
    report(registered && !watch().owner.empty());
}

void ask() {
    auto& w = watch();
    // Sent to the recorded unique name, not the well-known one, so the answer comes from the owner
    // on_watcher_owner last saw.
    g_dbus_connection_call(w.bus, w.owner.c_str(), kPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, on_property, nullptr);
}

// Any signal of the watcher (a host registered or gone, a property changed)
// is a reason to ask again.
void on_watcher_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer) {
    ask();
}

void on_watcher_owner(const std::string& owner) {
    watch().owner = owner;
    if (owner.empty()) report(false);
    else ask();
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
    auto& w = watch();
    w.bus = g_bus_get_finish(result, nullptr);
    // Without a session bus the only report is absent.
    if (!w.bus) {
        report(false);
        return;
    }
    w.signals.follow(w.bus);
}

}  // namespace

void watch_status_host(std::function<void(bool present)> on_change) {
    watch().on_change = std::move(on_change);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}

}  // namespace morvo
