#pragma once
#include <string>
#include <vector>

#include "host/window_focus.h"

namespace morvo::testing {

// Records the window requests it receives; any of them can be made to fail.
struct FakeWindow : MainWindow {
    bool present = true;
    Result<bool> minimized = false;
    std::string fail_on;  // "unminimize", "show" or "set_focus"
    std::vector<std::string> calls;

    bool exists() override { return present; }
    Result<bool> is_minimized() override {
        calls.push_back("is_minimized");
        return minimized;
    }
    Status unminimize() override { return request("unminimize"); }
    Status show() override { return request("show"); }
    Status set_focus() override { return request("set_focus"); }

private:
    Status request(const std::string& name) {
        calls.push_back(name);
        if (fail_on == name) return Error{"event loop closed"};
        if (name == "unminimize") minimized = false;
        return success();
    }
};

}  // namespace morvo::testing
