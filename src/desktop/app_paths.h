#pragma once
// Where the shell keeps things on Linux.
#include <filesystem>
#include <optional>

namespace morvo {

inline constexpr const char* kBundleId = "com.app.morvo";

// The running executable, canonical.
std::optional<std::filesystem::path> self_executable();

// The command that starts this app: in an installed tree <prefix>/bin/morvo
// when it leads to the executable <prefix>/lib/morvo/morvo, else the
// executable itself.
std::filesystem::path launch_command(const std::filesystem::path& executable);

// The app's resources: "resources" beside the executable, in the build tree
// as in an installed tree.
std::optional<std::filesystem::path> resource_dir();

// $XDG_CONFIG_HOME/com.app.morvo.
std::filesystem::path app_config_dir();

// $XDG_DATA_HOME/com.app.morvo: web view storage.
std::filesystem::path app_local_data_dir();

// $XDG_CACHE_HOME/com.app.morvo.
std::filesystem::path app_cache_dir();

}  // namespace morvo
