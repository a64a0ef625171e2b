#pragma once
// The window labelled "main", reached from any thread: each request is
// posted to the GTK main thread and its outcome awaited.
#include <gtk/gtk.h>

#include <atomic>
#include <functional>

#include "host/window_focus.h"

namespace morvo {

class GtkMainWindow : public MainWindow {
public:
    // Main thread only.
    void attach(GtkWindow* window);
    void detach();
    GtkWindow* get() const { return window_; }

    bool exists() override;
    Result<bool> is_minimized() override;
    Status unminimize() override;
    Status show() override;
    Status set_focus() override;

    // Restores, shows and focuses, as a notification click does.
    void present_from_any_thread();

private:
    // Runs body on the main thread and waits for its outcome.
    Status on_main_thread(std::function<Status(GtkWindow*)> body);

    GtkWindow* window_ = nullptr;  // touched on the main thread only
    std::atomic<bool> attached_{false};
};

}  // namespace morvo
