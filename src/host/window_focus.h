#pragma once
// Bringing the main window forward: the focus_window command and the
// second-launch callback. Both only post requests to the window's thread.
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace morvo {

// Requests on the window labelled "main"; each fails with the shell's reason
// when it cannot be delivered.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual bool exists() = 0;
    virtual Result<bool> is_minimized() = 0;
    virtual Status unminimize() = 0;
    virtual Status show() = 0;
    virtual Status set_focus() = 0;
};

Status focus_window(MainWindow& window);

// The running instance's reaction to a second launch: the window, shown
// again if it was closed to the tray, takes the focus. The arguments and
// working directory it was handed are not used.
void on_second_instance(MainWindow& window, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace morvo
