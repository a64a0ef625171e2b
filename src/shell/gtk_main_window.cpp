/*
 * Lets any thread act on the main window. Every request is wrapped in a heap Request and posted to
 * the GTK main context, and the caller blocks on its promise for up to five seconds. attach and
 * detach, called on the main thread, set the window pointer and the atomic flag that callers check
 * first.
 */
#include "shell/gtk_main_window.h"

#include <gdk/gdkx.h>
// Xlib defines Status as a macro; here it means morvo::Status.
#undef Status

#include <chrono>
#include <future>
#include <memory>

namespace morvo {

namespace {

// Owned by the posted source and deleted by its destroy notify, after the callback runs or when
// the source is dropped unrun.
struct Request {
    std::function<Status(GtkWindow*)> body;
    GtkMainWindow* owner;
    std::promise<Status> done;
};

// On X11 the server's time lets window focus rules accept the present call; other backends get
// GDK_CURRENT_TIME.
guint32 event_time(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk && GDK_IS_X11_WINDOW(gdk)) return gdk_x11_get_server_time(gdk);
    return GDK_CURRENT_TIME;
}

bool minimized(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
}

}  // namespace

void GtkMainWindow::attach(GtkWindow* window) {
    window_ = window;
    attached_ = true;
}

void GtkMainWindow::detach() {
    attached_ = false;
    window_ = nullptr;
}

bool GtkMainWindow::exists() { return attached_; }

// attached_ gives a quick failure; the callback checks get() again because the window may be
// detached before it runs. Called on the main thread itself, GLib runs the callback at once, so
// the future is already ready.
Status GtkMainWindow::on_main_thread(std::function<Status(GtkWindow*)> body) {
    if (!attached_) return Error{"the main window is gone"};
    auto* request = new Request{std::move(body), this, {}};
    auto outcome = request->done.get_future();
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* r = static_cast<Request*>(data);
            GtkWindow* w = r->owner->get();
            r->done.set_value(w ? r->body(w) : Status(Error{"the main window is gone"}));
            return G_SOURCE_REMOVE;
        },
        request, [](gpointer data) { delete static_cast<Request*>(data); });
    // A request that the event loop never runs (it has ended) fails.
    if (outcome.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return Error{"the event loop is not running"};
    return outcome.get();
}

// The flag is shared so it outlives this call if the wait times out and the callback runs later.
Result<bool> GtkMainWindow::is_minimized() {
    auto is_min = std::make_shared<bool>(false);
    auto r = on_main_thread([is_min](GtkWindow* w) {
        *is_min = minimized(w);
        return success();
    });
    if (!r) return Error{r.error()};
    return *is_min;
}

Status GtkMainWindow::unminimize() {
    return on_main_thread([](GtkWindow* w) {
        gtk_window_deiconify(w);
        return success();
    });
}

Status GtkMainWindow::show() {
    return on_main_thread([](GtkWindow* w) {
        gtk_widget_show(GTK_WIDGET(w));
        return success();
    });
}

Status GtkMainWindow::set_focus() {
    return on_main_thread([](GtkWindow* w) {
        // Focuses only a window that is visible and not minimised; it never unhides or restores
        // one.
        if (gtk_widget_get_visible(GTK_WIDGET(w)) && !minimized(w)) gtk_window_present_with_time(w, event_time(w));
        return success();
    });
}

void GtkMainWindow::present_from_any_thread() {
    (void)on_main_thread([](GtkWindow* w) {
        gtk_window_deiconify(w);
        gtk_widget_show(GTK_WIDGET(w));
        gtk_window_present_with_time(w, event_time(w));
        return success();
    });
}

}  // namespace morvo
