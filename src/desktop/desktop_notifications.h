#pragma once
// Desktop notifications through org.freedesktop.Notifications on the session
// bus. A click ("default" action) presents the main window and is reported to
// the page; the page's own actions (its options' "actions") are reported too.
#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <set>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop/owner_signals.h"
#include "host/plugins.h"

namespace morvo {

class DesktopNotifications : public NotificationPlugin {
public:
    // action: "default" for a click, else the key the page gave the action.
    using ActionHandler = std::function<void(uint32_t id, const std::string& action)>;

    // icon_path: a PNG on disk used as the notification icon ("" for none).
    DesktopNotifications(std::string app_name, std::string icon_path, ActionHandler on_action);
    ~DesktopNotifications() override;

    // true when a notification server answers on the session bus.
    bool is_permission_granted() override;
    // "granted" or "denied": there is nothing to ask on this desktop.
    std::string request_permission() override;
    Result<uint32_t> notify(const nlohmann::json& options) override;
    void close(uint32_t id) override;

private:
    // Waits for the connection begun at construction; call off the main thread.
    GDBusConnection* bus();
    static void on_connected(GObject*, GAsyncResult* result, gpointer self);
    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                          GVariant* params, gpointer self);

    std::string app_name_;
    std::string icon_path_;
    ActionHandler on_action_;
    std::mutex lock_;
    GDBusConnection* bus_ = nullptr;
    bool connected_ = false;
    std::condition_variable connected_signal_;
    std::set<uint32_t> ours_;
    OwnerSignals server_signals_;
};

}  // namespace morvo
