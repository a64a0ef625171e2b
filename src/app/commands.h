#pragma once
// The one table of what the page may call: the app's commands and the
// plug-ins' operations.
#include "watching/watch_controls.h"
#include "supervisor/supervisor.h"
#include "files/weekly_report.h"
#include "host/command_table.h"
#include "host/plugins.h"
#include "host/window_focus.h"

namespace morvo {

// What the commands act on; all of it outlives the table.
struct CommandTargets {
    DetectorSupervisor& detector;
    WatchControls& controls;
    MainWindow& window;
    AutostartPlugin& autostart;
    NotificationPlugin& notifications;
    OpenerPlugin& opener;
    PdfRenderer print_pdf;
    // Whether closing the window hides it (detection goes on) or ends the app.
    std::function<void(bool)> keep_watching;
    // Whether a panel shows the tray item, without which closing ends the app.
    std::function<bool()> panel_present;
};

CommandTable build_command_table(const CommandTargets& targets);

}  // namespace morvo
