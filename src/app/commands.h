#pragma once
// The app's command table: the fifteen commands the user interface can call.
#include "detector/supervisor.h"
#include "host/command_table.h"
#include "host/window_focus.h"

namespace morvo {

void add_app_commands(CommandTable& table, DetectorSupervisor& detector, MainWindow& window);

}  // namespace morvo
