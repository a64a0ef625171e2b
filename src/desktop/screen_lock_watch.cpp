/*
 * Follows the screen lock on both buses at once: each known screen saver's ActiveChanged on the
 * session bus, and, on the system bus, the PropertiesChanged of the logind session that owns this
 * process. Every step runs as an asynchronous callback, and all signals feed their boolean into
 * one stored handler.
 */
#include "desktop/screen_lock_watch.h"

#include <gio/gio.h>
#include <unistd.h>

#include "common/log.h"

namespace morvo {

namespace {

using OnChange = std::function<void(bool)>;

struct ScreenSaver {
    const char* name;
    const char* path;
};
// The names a desktop's screen saver goes by, and the paths it signals on.
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};
constexpr const char* kLogin = "org.freedesktop.login1";

// Subscriptions carry no user data, so every signal callback reaches the callback through this one
// function-local static.
OnChange& handler() {
    static OnChange on_change;
    return on_change;
}

void on_active_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                       gpointer) {
    // g_variant_get needs the exact type, so a signal with other arguments is dropped instead of
    // read.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
    gboolean active = FALSE;
    g_variant_get(params, "(b)", &active);
    handler()(active);
}

void on_session_properties(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                           gpointer) {
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    const gchar* interface = nullptr;
    GVariant* changed = nullptr;
    // The interface name is borrowed from params, changed is a new reference released below, and
    // the invalidated list is skipped.
    g_variant_get(params, "(&s@a{sv}@as)", &interface, &changed, nullptr);
    gboolean locked = FALSE;
    // A change of other session properties, say only Active, has no LockedHint and reports
    // nothing.
    if (g_strcmp0(interface, "org.freedesktop.login1.Session") == 0 &&
        g_variant_lookup(changed, "LockedHint", "b", &locked))
        handler()(locked);
    g_variant_unref(changed);
}

void on_session_path(GObject* source, GAsyncResult* result, gpointer) {
    auto* bus = G_DBUS_CONNECTION(source);
    GVariant* reply = g_dbus_connection_call_finish(bus, result, nullptr);
    if (!reply) {
        log::debug("No logind session to follow for the screen lock");
        return;
    }
    const gchar* path = nullptr;
    // path points into reply, which is released only after the subscription is made.
    g_variant_get(reply, "(&o)", &path);
    g_dbus_connection_signal_subscribe(bus, kLogin, "org.freedesktop.DBus.Properties", "PropertiesChanged", path,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_session_properties, nullptr, nullptr);
    g_variant_unref(reply);
}

void on_system_bus(GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return;
    // No auto start: when logind is not running the call fails within two seconds, and the lock
    // hint is not followed.
    g_dbus_connection_call(bus, kLogin, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSessionByPID",
                           g_variant_new("(u)", static_cast<guint32>(::getpid())), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, on_session_path, nullptr);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return;
    for (const auto& saver : kScreenSavers)
        g_dbus_connection_signal_subscribe(bus, saver.name, saver.name, "ActiveChanged", saver.path, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_active_changed, nullptr, nullptr);
}

}  // namespace

void watch_screen_lock(std::function<void(bool locked)> on_change) {
    // Stored before either bus is requested, so the first signal already finds it.
    handler() = std::move(on_change);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, nullptr);
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, on_system_bus, nullptr);
}

}  // namespace morvo
