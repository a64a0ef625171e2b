#pragma once
// The desktop shell: one GTK window labelled "main" holding the web view that
// shows the embedded user interface, with its plug-ins and invoke channel.
#include <filesystem>
#include <functional>

#include "files/autostart_migration.h"
#include "host/command_table.h"
#include "shell/gtk_main_window.h"

namespace morvo {

struct ShellOptions {
    bool automation = false;   // allow WebKitWebDriver to drive the window
    bool dev_server = false;   // load the UI from http://localhost:4444
    bool mock_camera = false;  // WebKit's mock capture devices, for tests
};

struct ShellHooks {
    std::function<void(AutostartControl&)> setup;  // once the main window exists
    std::function<void()> close_requested;  // a close request on the main window
};

// Starts GTK and runs the event loop until the window has closed. Plug-in
// operations are added to the table. Returns false when the shell cannot
// start (no display), with the reason.
bool run_shell(const ShellOptions& options, CommandTable& table, GtkMainWindow& window, const ShellHooks& hooks,
               std::string* failure);

}  // namespace morvo
