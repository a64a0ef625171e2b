#pragma once
// Launch at login as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/Morvo.desktop.
#include <filesystem>

#include "host/plugins.h"

namespace morvo {

class XdgAutostart : public AutostartPlugin {
public:
    // executable: the absolute path that the entry launches.
    explicit XdgAutostart(std::filesystem::path executable);

    Result<bool> is_enabled() override;
    Status enable() override;
    Status disable() override;

    std::filesystem::path entry_path() const;

private:
    std::filesystem::path executable_;
};

// The Exec value for a path: quoted and escaped as desktop entries require.
std::string desktop_exec_value(const std::filesystem::path& executable);

}  // namespace morvo
