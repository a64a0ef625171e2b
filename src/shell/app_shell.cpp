/*
 * Builds and drives the desktop window. start_gtk must run first, preparing GTK and GIO;
 * AppShell::open then creates a WebKit context, settings and view, wires the invoke bridge,
 * navigation policy, downloads and permission checks, puts the view in a toplevel window handed to
 * GtkMainWindow, and loads the origin's root page. run blocks in gtk_main until on_destroy or quit
 * ends it. Hiding state (hidden_, closed_to_tray_, log_changed_while_hidden_) is kept on the main
 * thread and decides whether an event reaches the page now or once the window is shown again.
 * keep_watching_ and panel_present_ are atomics, so they may be set from other threads.
 */
#include "shell/app_shell.h"

#include "common/log.h"

#include <nlohmann/json.hpp>

#include <gdk/gdkkeysyms.h>
#include <gio/gunixconnection.h>
#include <gio/gunixcredentialsmessage.h>
#include <gio/gunixsocketaddress.h>

#include "files/file_io.h"
#include "host/same_origin.h"
#include "desktop/app_paths.h"
#include "desktop/download_handler.h"
#include "desktop/link_opener.h"
#include "shell/embedded_ui.h"
#include "shell/invoke_bridge.h"
#include "shell/ui_scheme.h"

namespace morvo {

namespace {

// Used instead of kAppOrigin when dev_server is set; the page load, the permission check and the
// invoke bridge all compare against the chosen origin.
constexpr const char* kDevOrigin = "http://localhost:4444";

// Ctrl+Q and Ctrl+W close the window through gtk_window_close, which emits delete-event like the
// title bar button, so closing to the tray still applies. Masking with the default modifier mask
// ignores Caps Lock and Num Lock, and lowering the keyval turns a Caps Lock 'Q' into 'q'.
// Ctrl+Shift+Q does not match, because mods must equal Control alone.
gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
    const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (mods == GDK_CONTROL_MASK && (key == GDK_KEY_q || key == GDK_KEY_w)) {
        gtk_window_close(GTK_WINDOW(widget));
        return TRUE;
    }
    return FALSE;
}

// Seconds between the web process's checks of its own memory use, in place of the default 30
// described below.
constexpr double kMemoryCheckSeconds = 120;

// Keeps site data and cache under the app's own directories, and registers the UI scheme so the
// page and the preview frames are served under origin.
WebKitWebContext* make_context(const ShellOptions& options, const std::string& origin,
                               std::shared_ptr<PreviewFrames> preview) {
    const std::string data_dir = app_local_data_dir().native();
    const std::string cache_dir = app_cache_dir().native();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    // The web process measures its own memory every 30 s by default, awake
    // or hidden, reading /proc/self/smaps: with the page's many mappings that
    // was most of what a window closed to the tray cost (0.07 % of one core,
    // 0.00 % with this). Low memory on the system still reaches it through
    // the UI process's own watch; only its own limit is checked less often.
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
    auto* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
    // The context now holds the data manager and memory settings, so the local references are
    // released here.
    webkit_memory_pressure_settings_free(memory);
    g_object_unref(data);
    // The document-viewer model does the least caching of WebKit's cache models.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // Automation is allowed only when asked for; open() also marks the view as controlled by
    // automation in that case.
    if (options.automation) webkit_web_context_set_automation_allowed(context, TRUE);
    register_ui_scheme(context, origin, std::move(preview));
    return context;
}

// Developer tools and console echoing to stdout follow dev_server. Media streams are enabled for
// the camera, media may autoplay without a user gesture, and scripts cannot open windows on their
// own.
WebKitSettings* make_settings(const ShellOptions& options) {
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
    // Mock capture devices replace the real camera only when mock_camera is set.
    if (options.mock_camera) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    return settings;
}

// The window's icon is the UI's logo, so it shows from the build tree too.
void set_window_icon(GtkWindow* window) {
    const auto logo = find_ui_file("/assets/logo.png");
    if (!logo) return;
    // The embedded PNG is decoded in memory, so no file on disk is needed.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool loaded =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(logo->bytes.data()), logo->bytes.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr);
    if (loaded) gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
    else gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
}

}  // namespace

// failure may be null. On success the program name, the application name, the GIO types and the
// program class are all set, in that order.
bool start_gtk(std::string* failure) {
    // The application id names the window (WM_CLASS on X11, app id on
    // Wayland), so the desktop matches it to com.app.morvo.desktop.
    g_set_prgname(kBundleId);
    g_set_application_name("Morvo");
    // Passing no arguments keeps GTK from parsing the command line; this fails only when no
    // display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) {
        if (failure) *failure = "cannot open display";
        return false;
    }
    // GDBus starts a worker thread that registers GIO types; registering them
    // here first keeps it from racing WebKit's own start-up (a GType deadlock).
    for (GType type : {G_TYPE_INET_SOCKET_ADDRESS, G_TYPE_UNIX_SOCKET_ADDRESS, G_TYPE_SOCKET, G_TYPE_SOCKET_CONNECTION,
                       G_TYPE_UNIX_CONNECTION, G_TYPE_TCP_CONNECTION, G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_MESSAGE,
                       G_TYPE_DBUS_AUTH_OBSERVER, G_TYPE_UNIX_CREDENTIALS_MESSAGE, G_TYPE_CREDENTIALS})
        g_type_ensure(type);
    // After GTK's start, which sets a class of its own.
    gdk_set_program_class(kBundleId);
    return true;
}

// Writes the embedded logo into the cache directory once and reuses it afterwards. A cached file
// whose size equals the embedded logo's (12 345 bytes against 12 345, say) is returned without
// being rewritten. When the file is missing, file_size reports an error and returns -1 converted
// to uintmax_t, which never matches, so the file is written.
std::string notification_icon_file() {
    const auto file = find_ui_file("/assets/logo.png");
    if (!file) return "";
    const auto path = app_cache_dir() / "logo.png";
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == file->bytes.size()) return path.native();
    // Any failure to create the directory or replace the file yields "", so callers fall back to
    // having no icon.
    if (!make_directories(path.parent_path()) || !replace_file(path, file->bytes)) return "";
    return path.native();
}

// The origin is fixed here from dev_server; every later same-origin check uses this one string.
AppShell::AppShell(ShellOptions options, GtkMainWindow& main_window, std::shared_ptr<PreviewFrames> preview,
                   std::function<void()> close_requested)
    : options_(options),
      main_window_(main_window),
      preview_(std::move(preview)),
      close_requested_(std::move(close_requested)),
      origin_(options.dev_server ? kDevOrigin : kAppOrigin) {}

// Builds everything on the main thread before anything is shown. The bridge, navigation policy and
// download handler are installed before load_uri, so the very first load is already covered.
void AppShell::open(Dispatcher& dispatcher) {
    WebKitWebContext* context = make_context(options_, origin_, preview_);
    // Connected before the view exists, so a driver session started at any point gets the handler.
    if (options_.automation) g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);

    WebKitSettings* settings = make_settings(options_);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                         "user-content-manager", content, "is-controlled-by-automation",
                                         options_.automation ? TRUE : FALSE, nullptr));
    // The view holds the settings and content manager, so the local references are dropped. The
    // content manager is still used just after, through the view's reference.
    g_object_unref(settings);
    g_object_unref(content);
    install_invoke_bridge(content, view_, dispatcher, origin_);
    install_navigation_policy(view_, origin_);
    install_download_handler(context, view_);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window_, "main");
    gtk_window_set_title(GTK_WINDOW(window_), "Morvo");
    gtk_window_set_default_size(GTK_WINDOW(window_), 1600, 1000);
    gtk_window_set_role(GTK_WINDOW(window_), "main");
    set_window_icon(GTK_WINDOW(window_));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    // All three events go to one handler, which recomputes the state from scratch, so repeated or
    // out-of-order events cause no spurious change.
    for (const char* event : {"map-event", "unmap-event", "window-state-event"})
        g_signal_connect(window_, event, G_CALLBACK(on_shown_or_hidden), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), nullptr);
    // From here other threads can reach the window through GtkMainWindow.
    main_window_.attach(GTK_WINDOW(window_));

    webkit_web_view_load_uri(view_, (origin_ + "/").c_str());
    gtk_widget_show_all(window_);
}

// Returns once gtk_main_quit is called, by on_destroy or by quit() when there is no window.
void AppShell::run() { gtk_main(); }

// The window is restored, shown and focused first, then the page gets the id as the event's
// detail, e.g. detail 7.
void AppShell::report_notification_click(uint32_t id) {
    main_window_.present_from_any_thread();
    dispatch_to_page("morvo-notification-click", std::to_string(id));
}

// Produces detail like {"id":7,"action":"not-biting"}. The replace handler turns invalid UTF-8 in
// action into U+FFFD instead of throwing.
void AppShell::report_notification_action(uint32_t id, const std::string& action) {
    const nlohmann::json detail = {{"id", id}, {"action", action}};
    dispatch_to_page("morvo-notification-action", detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Hidden means unmapped or minimised. Work is done only when that differs from hidden_. On the way
// back to shown, a log change held back while hidden is delivered once. Returns FALSE so GTK's own
// handling goes on.
gboolean AppShell::on_shown_or_hidden(GtkWidget* window, GdkEvent*, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    GdkWindow* gdk = gtk_widget_get_window(window);
    const bool hidden = !gtk_widget_get_mapped(window) ||
                        (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED));
    if (hidden != self->hidden_) {
        self->hidden_ = hidden;
        log::debug(hidden ? "Main window hidden: the backend follows the detection log"
                          : "Main window shown: the page follows the detection log");
        if (self->hidden_changed_) self->hidden_changed_(hidden);
        if (!hidden && self->log_changed_while_hidden_) {
            self->log_changed_while_hidden_ = false;
            self->report_log_change();
        }
    }
    return FALSE;
}

// Posts to the default main context, so the event is dispatched on the main thread. It relies on
// the shell living until the process ends, as the header requires.
void AppShell::report_detection_from_any_thread() {
    g_main_context_invoke(nullptr, [](gpointer data) -> gboolean {
        static_cast<AppShell*>(data)->dispatch_to_page("morvo-detection");
        return G_SOURCE_REMOVE;
    }, this);
}

void AppShell::report_log_change() {
    // A hidden page rests (the backend follows the log for it): it is told
    // once as it is shown again.
    if (hidden_) log_changed_while_hidden_ = true;
    else dispatch_to_page("morvo-log-changed");
}

void AppShell::report_watch_state_change() { dispatch_to_page("morvo-watch-state"); }

// Does nothing before open() has made the view. Event "morvo-detection" with no detail becomes
// window.dispatchEvent(new CustomEvent('morvo-detection')); detail "5" adds ", {detail: 5}". The
// event name is pasted between quotes as is, so callers pass fixed names. The script's result is
// not awaited.
void AppShell::dispatch_to_page(const std::string& event, const std::string& detail_json) {
    if (!view_) return;
    const std::string script = "window.dispatchEvent(new CustomEvent('" + event + "'" +
                               (detail_json.empty() ? "" : ", {detail: " + detail_json + "}") + "));";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Hides instead of closing only when keep_watching_, panel_present_ and not quitting_ all hold.
// Otherwise close_requested_ runs and GTK destroys the window, which reaches on_destroy and ends
// the event loop.
gboolean AppShell::on_delete(GtkWidget* window, GdkEvent*, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    if (self->keep_watching_ && self->panel_present_ && !self->quitting_) {
        log::info("Main window closed to the tray: detection goes on");
        self->closed_to_tray_ = true;
        gtk_widget_hide(window);
        return TRUE;
    }
    if (self->close_requested_) self->close_requested_();
    return FALSE;  // the close goes ahead
}

// With no panel there is no tray item left to bring a window back, so a window closed to the tray
// is reopened. The page is told in every case.
void AppShell::set_panel_present(bool present) {
    panel_present_ = present;
    if (!present && closed_to_tray_) {
        log::info("The panel went away: the window closed to it is shown again");
        open_window();
    }
    dispatch_to_page("morvo-panel");
}

// Clears closed_to_tray_, then shows, deiconifies and presents, which covers both a hidden and a
// minimised window.
void AppShell::open_window() {
    if (!window_) return;
    closed_to_tray_ = false;
    gtk_widget_show(window_);
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_window_present(GTK_WINDOW(window_));
}

// quitting_ makes on_delete skip the tray path, so the close goes through. Before open() there is
// no window, and the loop is quit directly.
void AppShell::quit() {
    quitting_ = true;
    if (window_) gtk_window_close(GTK_WINDOW(window_));
    else gtk_main_quit();
}

// Detaching first makes cross-thread requests fail with "the main window is gone" instead of
// touching a destroyed widget.
void AppShell::on_destroy(GtkWidget*, gpointer data) {
    static_cast<AppShell*>(data)->main_window_.detach();
    gtk_main_quit();
}

// Grants only a user-media request that includes a video device, and only while the view shows a
// page of the app's own origin. Every other permission request, or any request from another
// origin, is denied. TRUE marks the request as handled.
gboolean AppShell::on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    const bool own_page = uri && is_same_origin(uri, self->origin_);
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && own_page &&
        webkit_user_media_permission_is_for_video_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

// A driver session reuses the one existing view instead of getting a new one.
WebKitWebView* AppShell::on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<AppShell*>(data)->view_;
}

// Reports the name and version 1.0.0 to the driver, and routes the session's view requests to the
// existing view.
void AppShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Morvo");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// window.close() from the page goes through gtk_window_close, so it follows the same delete-event
// rules as the title bar button.
void AppShell::on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    if (self->window_) gtk_window_close(GTK_WINDOW(self->window_));
}

}  // namespace morvo
