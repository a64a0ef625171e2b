/*
 * Implements the notification plug-in with D-Bus calls made on the caller's thread. The
 * constructor schedules the bus connection on the main loop; on_connected stores it and wakes
 * bus(), which each call waits on for up to five seconds. ours_ holds the ids this instance sent:
 * notify adds them, and close, NotificationClosed or the server leaving the bus removes them.
 * on_signal forwards clicks only for those ids. bus_, connected_ and ours_ are shared between
 * threads under lock_.
 */
#include "desktop/desktop_notifications.h"

#include "desktop/app_paths.h"

#include <chrono>

namespace morvo {

namespace {
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// At most three page actions, besides the default click, become buttons.
constexpr size_t kMaxActions = 3;
}  // namespace

DesktopNotifications::DesktopNotifications(std::string app_name, std::string icon_path, ActionHandler on_action)
    : app_name_(std::move(app_name)),
      icon_path_(std::move(icon_path)),
      on_action_(std::move(on_action)),
      // Only the server may report a click or a "Not biting" on our notifications.
      server_signals_(kName, kName, kPath, on_signal, this, [this](const std::string& owner) {
          // A server that comes back numbers its notifications afresh.
          if (!owner.empty()) return;
          // Runs only when the server's name loses its owner; clearing then also drops ids whose
          // NotificationClosed never came.
          std::lock_guard g(lock_);
          ours_.clear();
      }) {
    // Connected from the main thread, once its loop runs, so that signals
    // arrive there and the connection does not race the window's start-up.
    g_idle_add_full(G_PRIORITY_LOW, [](gpointer self) -> gboolean {
        // on_connected receives this instance; returning G_SOURCE_REMOVE makes the idle callback
        // run once.
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_connected, self);
        return G_SOURCE_REMOVE;
    }, this, nullptr);
}

void DesktopNotifications::on_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    GDBusConnection* connection = g_bus_get_finish(result, nullptr);
    // Without a connection bus_ stays null but connected_ still turns true, so waiting callers get
    // nullptr at once instead of waiting out the timeout.
    if (connection) self->server_signals_.follow(connection);
    std::lock_guard g(self->lock_);
    self->bus_ = connection;
    self->connected_ = true;
    self->connected_signal_.notify_all();
}

DesktopNotifications::~DesktopNotifications() {
    // Drops the reference g_bus_get_finish returned.
    if (bus_) g_object_unref(bus_);
}

GDBusConnection* DesktopNotifications::bus() {
    std::unique_lock g(lock_);
    // If the connection is still pending after 5 seconds, bus_ is still null and the caller treats
    // that as no bus.
    connected_signal_.wait_for(g, std::chrono::seconds(5), [this] { return connected_; });
    return bus_;
}

void DesktopNotifications::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                                     GVariant* params, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    guint32 id = 0;
    // Checking the type first means a signal with other argument types is ignored and never
    // reaches g_variant_get.
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = nullptr;
        g_variant_get(params, "(u&s)", &id, &action);
        bool ours;
        {
            std::lock_guard g(self->lock_);
            // The lock is released before the handler runs, so the handler may call notify or
            // close, which take lock_ themselves.
            ours = self->ours_.count(id) > 0;
        }
        // Clicks on ids this instance did not create are dropped.
        if (ours && action) self->on_action_(id, action);
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
        guint32 reason = 0;
        g_variant_get(params, "(uu)", &id, &reason);
        std::lock_guard g(self->lock_);
        // Whatever the reason, the id stops counting as ours.
        self->ours_.erase(id);
    }
}

bool DesktopNotifications::is_permission_granted() {
    GDBusConnection* connection = bus();
    if (!connection) return false;
    // First asks the bus daemon whether the name has an owner now; a failed call counts as no
    // owner.
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kName),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean has_owner = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &has_owner);
        g_variant_unref(reply);
    }
    if (has_owner) return true;
    // A server may be activatable without running yet.
    reply = g_dbus_connection_call_sync(connection, kName, kPath, kName, "GetCapabilities", nullptr,
                                        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

std::string DesktopNotifications::request_permission() { return is_permission_granted() ? "granted" : "denied"; }

Result<uint32_t> DesktopNotifications::notify(const nlohmann::json& options) {
    GDBusConnection* connection = bus();
    if (!connection) return Error{"no session bus"};
    // A missing or non-string key gives "".
    auto text = [&options](const char* key) {
        return options.contains(key) && options[key].is_string() ? options[key].get<std::string>() : std::string();
    };
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions are key/title pairs in one flat array; this "default" pair makes a click on the body
    // report "default".
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open");
    // The page's actions ({action, title}), a few at most, as buttons.
    if (options.contains("actions") && options["actions"].is_array()) {
        size_t added = 0;
        for (const auto& a : options["actions"]) {
            if (added == kMaxActions || !a.is_object() || !a.contains("action") || !a.contains("title") ||
                !a["action"].is_string() || !a["title"].is_string())
                continue;
            const auto key = a["action"].get<std::string>();
            const auto title = a["title"].get<std::string>();
            // An empty key or "default" is refused so it cannot pose as a click, and embedded NULs
            // are refused because c_str would cut the string there.
            if (key.empty() || key == "default" || key.find('\0') != std::string::npos || title.find('\0') != std::string::npos)
                continue;
            g_variant_builder_add(&actions, "s", key.c_str());
            g_variant_builder_add(&actions, "s", title.c_str());
            // Only accepted pairs count toward the limit: of five valid actions, the first three
            // are kept.
            ++added;
        }
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kBundleId));
    if (!icon_path_.empty()) g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(icon_path_.c_str()));
    // Only a JSON true counts; a string "true" does not.
    const bool persistent = options.contains("requireInteraction") && options["requireInteraction"] == true;
    // Critical urgency, with the expire timeout of 0 below, keeps a requireInteraction
    // notification up until it is dismissed; otherwise -1 leaves the timeout to the server.
    if (persistent) g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
    if (options.contains("silent") && options["silent"] == true)
        g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));

    GError* error = nullptr;
    // replaces_id 0 asks for a new notification, never an update of an earlier one.
    GVariant* reply = g_dbus_connection_call_sync(
        connection, kName, kPath, kName, "Notify",
        g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, icon_path_.c_str(), text("title").c_str(),
                      text("body").c_str(), &actions, &hints, persistent ? 0 : -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // On failure no id is recorded, and the GError's message, if there is one, is returned.
    if (!reply) {
        std::string message = error ? error->message : "notification failed";
        g_clear_error(&error);
        return Error{message};
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    std::lock_guard g(lock_);
    // From here on, an ActionInvoked for this id reaches on_action_.
    ours_.insert(id);
    return static_cast<uint32_t>(id);
}

void DesktopNotifications::close(uint32_t id) {
    GDBusConnection* connection = bus();
    if (!connection) return;
    // Asynchronous and without a reply callback; the id is forgotten whether or not the server
    // still had it.
    g_dbus_connection_call(connection, kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr, nullptr);
    std::lock_guard g(lock_);
    ours_.erase(id);
}

}  // namespace morvo
