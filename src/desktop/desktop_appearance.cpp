/*
 * Follows the desktop's colour scheme without blocking: follow_desktop_color_scheme asks for the
 * session bus, on_bus subscribes to the portal's SettingChanged and then reads the current value,
 * and both the reply and each change pass through apply. apply turns the value into GTK's
 * prefer-dark-theme setting. A missing bus or portal leaves GTK as it is.
 */
#include "desktop/desktop_appearance.h"

#include <gtk/gtk.h>

namespace morvo {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// 1 prefers dark, 2 prefers light, 0 (no preference) leaves GTK's own choice.
void apply(GVariant* value) {
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) value = g_variant_get_variant(value);
    // The loop above peels off any variant wrapping; anything but a uint32 is ignored.
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return;
    const guint32 scheme = g_variant_get_uint32(value);
    // Stays -1 until a value is applied, then holds GTK's preference from before any change, so a
    // later 0 restores that and not the last forced value.
    static gboolean gtk_default = -1;
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    if (gtk_default == -1) g_object_get(settings, "gtk-application-prefer-dark-theme", &gtk_default, nullptr);
    // Scheme 1 gives TRUE, 2 gives FALSE, and 0 or any other number gives back the saved default.
    const gboolean dark = scheme == 1 ? TRUE : scheme == 2 ? FALSE : gtk_default;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer) {
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) apply(value);
    if (value) g_variant_unref(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply) return;  // no portal, or one without the appearance setting
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    apply(value);
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return;
    // Subscribed before the Read is sent, so a change made while the Read is pending is still
    // applied.
    g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_changed, nullptr, nullptr);
    // NO_AUTO_START keeps the Read from launching a portal that is not running; the reply, or the
    // 2-second timeout, goes to on_read.
    g_dbus_connection_call(bus, kPortal, kPath, kSettings, "Read", g_variant_new("(ss)", kNamespace, kKey),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, on_read, nullptr);
}

}  // namespace

void follow_desktop_color_scheme() { g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr); }

}  // namespace morvo
