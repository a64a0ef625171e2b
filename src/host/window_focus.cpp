/*
 * focus_window runs its steps in order: unminimize when the window reports minimized, then show,
 * then set focus. It stops at the first failure and logs and returns an error naming that step.
 * on_second_instance only shows and focuses and ignores both results.
 */
#include "host/window_focus.h"

#include "common/log.h"

namespace morvo {

Status focus_window(MainWindow& window) {
    log::info("Focus window command called");
    if (!window.exists()) return Error{"Main window not found"};
    // A failing minimized query counts as not minimized, and the later steps still run.
    const auto minimized = window.is_minimized();
    if (minimized && *minimized) {
        log::info("Window is minimized, unminimizing...");
        if (auto r = window.unminimize(); !r) {
            const std::string text = "Failed to unminimize: " + r.error();
            log::error(text);
            return Error{text};
        }
        log::info("Window unminimized");
    }
    if (auto r = window.show(); !r) {
        const std::string text = "Failed to show window: " + r.error();
        log::error(text);
        return Error{text};
    }
    if (auto r = window.set_focus(); !r) {
        const std::string text = "Failed to set focus: " + r.error();
        log::error(text);
        return Error{text};
    }
    log::info("Window focused successfully");
    return success();
}

void on_second_instance(MainWindow& window, const std::vector<std::string>&, const std::string&) {
    log::info("Single instance detected, focusing existing window");
    // A window closed to the tray comes back; a shown one only takes focus.
    (void)window.show();
    (void)window.set_focus();
}

}  // namespace morvo
