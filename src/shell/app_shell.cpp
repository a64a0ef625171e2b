#include "shell/app_shell.h"

#include <gdk/gdkkeysyms.h>
#include <gio/gunixconnection.h>
#include <gio/gunixcredentialsmessage.h>
#include <gio/gunixsocketaddress.h>
#include <webkit2/webkit2.h>

#include "host/command_args.h"
#include "common/log.h"
#include "shell/app_paths.h"
#include "shell/desktop_notifications.h"
#include "shell/embedded_ui.h"
#include "shell/invoke_bridge.h"
#include "shell/link_opener.h"
#include "shell/ui_scheme.h"
#include "shell/xdg_autostart.h"
#include "files/file_io.h"

namespace morvo {

namespace {

constexpr const char* kDevOrigin = "http://localhost:4444";

struct Shell {
    ShellHooks hooks;
    GtkMainWindow* main_window = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string origin;
};

using nlohmann::json;

// The notification icon must be a file: the embedded logo is written to the cache.
std::string logo_file() {
    const auto file = find_ui_file("/assets/logo.png");
    if (!file) return "";
    const auto path = app_cache_dir() / "logo.png";
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == file->bytes.size()) return path.native();
    if (!make_directories(path.parent_path()) || !replace_file(path, file->bytes)) return "";
    return path.native();
}

void add_plugin_commands(CommandTable& table, XdgAutostart& autostart, DesktopNotifications& notifications) {
    table.add("plugin:autostart|is_enabled", RunOn::Background, [&autostart](const json&) -> CommandResult {
        auto r = autostart.is_enabled();
        if (!r) return Error{r.error()};
        return json(*r);
    });
    table.add("plugin:autostart|enable", RunOn::Background, [&autostart](const json&) -> CommandResult {
        if (auto r = autostart.enable(); !r) return Error{r.error()};
        return json(nullptr);
    });
    table.add("plugin:autostart|disable", RunOn::Background, [&autostart](const json&) -> CommandResult {
        if (auto r = autostart.disable(); !r) return Error{r.error()};
        return json(nullptr);
    });
    table.add("plugin:notification|is_permission_granted", RunOn::Background,
              [&notifications](const json&) -> CommandResult { return json(notifications.is_permission_granted()); });
    table.add("plugin:notification|request_permission", RunOn::Background,
              [&notifications](const json&) -> CommandResult { return json(notifications.request_permission()); });
    table.add("plugin:notification|notify", RunOn::Background, [&notifications](const json& args) -> CommandResult {
        const json options = args.is_object() && args.contains("options") && args["options"].is_object()
                                 ? args["options"]
                                 : json::object();
        auto id = notifications.notify(options);
        if (!id) return Error{id.error()};
        return json(*id);
    });
    table.add("plugin:notification|close", RunOn::Background, [&notifications](const json& args) -> CommandResult {
        if (args.is_object() && args.contains("id") && args["id"].is_number_unsigned())
            notifications.close(args["id"].get<uint32_t>());
        return json(nullptr);
    });
    table.add("plugin:opener|open_url", RunOn::Background, [](const json& args) -> CommandResult {
        auto url = CommandArgs("plugin:opener|open_url", args).string("url");
        if (!url) return Error{url.error()};
        if (auto r = open_with_system(*url); !r) return Error{r.error()};
        return json(nullptr);
    });
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->hooks.close_requested) shell->hooks.close_requested();
    return FALSE;  // the close goes ahead
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->main_window->detach();
    gtk_main_quit();
}

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
    const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (mods == GDK_CONTROL_MASK && (key == GDK_KEY_q || key == GDK_KEY_w)) {
        gtk_window_close(GTK_WINDOW(widget));
        return TRUE;
    }
    return FALSE;
}

gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    const bool own_page = uri && is_same_origin(uri, shell->origin);
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && own_page &&
        webkit_user_media_permission_is_for_video_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Morvo");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

void on_view_close(WebKitWebView*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->window) gtk_window_close(GTK_WINDOW(shell->window));
}

void report_click(Shell* shell, uint32_t id) {
    shell->main_window->present_from_any_thread();
    if (!shell->view) return;
    const std::string script = "window.dispatchEvent(new CustomEvent('morvo-notification-click', {detail: " +
                               std::to_string(id) + "}));";
    webkit_web_view_evaluate_javascript(shell->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

WebKitWebContext* make_context(const ShellOptions& options) {
    const std::string data_dir = app_local_data_dir().native();
    const std::string cache_dir = app_cache_dir().native();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (options.automation) webkit_web_context_set_automation_allowed(context, TRUE);
    register_ui_scheme(context);
    return context;
}

}  // namespace

bool run_shell(const ShellOptions& options, CommandTable& table, GtkMainWindow& main_window, const ShellHooks& hooks,
               std::string* failure) {
    if (!gtk_init_check(nullptr, nullptr)) {
        if (failure) *failure = "cannot open display";
        return false;
    }
    static Shell shell;  // lives until the process ends, as do the signal handlers using it
    shell.hooks = hooks;
    shell.main_window = &main_window;
    shell.origin = options.dev_server ? kDevOrigin : kAppOrigin;

    // Plug-ins after single instance (claimed before GTK starts): autostart,
    // opener, notification.
    static XdgAutostart autostart(self_executable().value_or("morvo"));
    // GDBus starts a worker thread that registers GIO types; registering them
    // here first keeps it from racing WebKit's own start-up (a GType deadlock).
    for (GType type : {G_TYPE_INET_SOCKET_ADDRESS, G_TYPE_UNIX_SOCKET_ADDRESS, G_TYPE_SOCKET, G_TYPE_SOCKET_CONNECTION,
                       G_TYPE_UNIX_CONNECTION, G_TYPE_TCP_CONNECTION, G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_MESSAGE,
                       G_TYPE_DBUS_AUTH_OBSERVER, G_TYPE_UNIX_CREDENTIALS_MESSAGE, G_TYPE_CREDENTIALS})
        g_type_ensure(type);
    static DesktopNotifications notifications("Morvo", logo_file(),
                                              [](uint32_t id) { report_click(&shell, id); });
    add_plugin_commands(table, autostart, notifications);
    static Dispatcher dispatcher(table);

    WebKitWebContext* context = make_context(options);
    if (options.automation) g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, options.dev_server);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    // A few cards and one small video do not need composited layers, and
    // without them the web process holds about 150 MiB less.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_mediasource(settings, TRUE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.dev_server);
    if (options.mock_camera) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "user-content-manager", content, "is-controlled-by-automation",
                                              options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    install_invoke_bridge(content, shell.view, dispatcher, shell.origin);
    install_navigation_policy(shell.view, shell.origin);
    g_signal_connect(shell.view, "permission-request", G_CALLBACK(on_permission), &shell);
    g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);

    shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(shell.window, "main");
    gtk_window_set_title(GTK_WINDOW(shell.window), "Morvo");
    gtk_window_set_default_size(GTK_WINDOW(shell.window), 1600, 1000);
    gtk_window_set_role(GTK_WINDOW(shell.window), "main");
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete), &shell);
    g_signal_connect(shell.window, "destroy", G_CALLBACK(on_destroy), &shell);
    g_signal_connect(shell.window, "key-press-event", G_CALLBACK(on_key), nullptr);
    main_window.attach(GTK_WINDOW(shell.window));

    webkit_web_view_load_uri(shell.view, (shell.origin + "/").c_str());
    gtk_widget_show_all(shell.window);
    if (hooks.setup) hooks.setup(autostart);
    gtk_main();
    return true;
}

}  // namespace morvo
