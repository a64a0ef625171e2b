#pragma once
#include <filesystem>
#include <optional>

namespace morvo {

// HOME when set and not empty, else the user database's home directory.
std::optional<std::filesystem::path> home_dir();

// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path xdg_config_home();

// The user's desktop folder: XDG_DESKTOP_DIR of xdg-user-dirs (it may be
// localised, ~/Schreibtisch) when configured, else ~/Desktop; nullopt without
// a home directory.
std::optional<std::filesystem::path> desktop_dir();

// The user's download folder: XDG_DOWNLOAD_DIR when configured, else
// ~/Downloads; nullopt without a home directory.
std::optional<std::filesystem::path> download_dir();

// The working directory, or nullopt when it cannot be determined.
std::optional<std::filesystem::path> current_dir();

}  // namespace morvo
