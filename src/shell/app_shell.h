#pragma once
// The desktop shell: one GTK window labelled "main" holding the web view that
// shows the embedded user interface, and the invoke channel into it.
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "supervisor/preview_frames.h"
#include "host/dispatcher.h"
#include "shell/gtk_main_window.h"

namespace morvo {

struct ShellOptions {
    bool automation = false;   // allow WebKitWebDriver to drive the window
    bool dev_server = false;   // load the UI from http://localhost:4444
    bool mock_camera = false;  // WebKit's mock capture devices, for tests
};

// Starts GTK and prepares GIO for the plug-ins. Returns false when there is
// no display, with the reason.
bool start_gtk(std::string* failure);

// The embedded logo as a file on disk (notification servers want a path);
// "" when it cannot be written.
std::string notification_icon_file();

class AppShell {
public:
    // Main thread only; lives until the process ends, as do its signal handlers.
    // preview: the camera preview frames the page may fetch.
    AppShell(ShellOptions options, GtkMainWindow& main_window, std::shared_ptr<PreviewFrames> preview,
             std::function<void()> close_requested);

    // Creates the web view and the window, serves commands through the
    // dispatcher, and loads the user interface.
    void open(Dispatcher& dispatcher);
    // Runs the event loop until the window has closed.
    void run();

    // A notification was clicked: present the window and tell the page.
    void report_notification_click(uint32_t id);
    // Another of its actions was chosen ("not-biting"): tell the page only.
    void report_notification_action(uint32_t id, const std::string& action);

    // Closing the window hides it while this is on and a panel shows the tray
    // item (detection goes on); otherwise closing ends the app. Any thread.
    void set_keep_watching(bool on) { keep_watching_ = on; }
    // Main thread: whether a panel shows tray items. One that goes away while
    // the window is hidden brings the window back; the page is told.
    void set_panel_present(bool present);
    bool panel_present() const { return panel_present_; }
    // Main thread: tells the page that watching, paused or stopped changed.
    void report_watch_state_change();
    // Any thread: a detection came while the page rests (window hidden).
    void report_detection_from_any_thread();
    // Main thread: the detection log changed on disk (told to a shown page).
    void report_log_change();
    // Called on the window's thread when it is hidden or minimised (true) and
    // shown again (false). Set before open().
    void on_hidden_changed(std::function<void(bool hidden)> handler) { hidden_changed_ = std::move(handler); }
    // Main thread: shows a hidden window, or ends the app whatever closing does.
    void open_window();
    void quit();

private:
    // Main thread: window.dispatchEvent(new CustomEvent(event, {detail})) in
    // the page; detail_json is JSON text, or "" for none.
    void dispatch_to_page(const std::string& event, const std::string& detail_json = "");
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_shown_or_hidden(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);

    ShellOptions options_;
    GtkMainWindow& main_window_;
    std::shared_ptr<PreviewFrames> preview_;
    std::function<void()> close_requested_;
    std::string origin_;
    GtkWidget* window_ = nullptr;
    std::atomic<bool> keep_watching_{false};
    std::atomic<bool> panel_present_{false};
    bool closed_to_tray_ = false;
    std::function<void(bool)> hidden_changed_;
    bool hidden_ = false;
    bool log_changed_while_hidden_ = false;
    bool quitting_ = false;
    WebKitWebView* view_ = nullptr;
};

}  // namespace morvo
