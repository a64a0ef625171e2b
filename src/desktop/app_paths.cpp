/*
 * Derives the app's paths from the running executable and the XDG base-directory variables; each
 * per-app directory is its base directory joined with kBundleId, and nothing is created on disk
 * here.
 */
#include "desktop/app_paths.h"

#include <cstdlib>

#include "common/user_dirs.h"
#include "desktop/xdg_autostart.h"

namespace morvo {

namespace fs = std::filesystem;

namespace {

fs::path xdg_dir(const char* variable, const char* fallback_under_home) {
    // Only an absolute value counts; an unset, empty or relative one falls back under the home
    // directory, or under / with no home.
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const auto home = home_dir();
    return (home ? *home : fs::path("/")) / fallback_under_home;
}

}  // namespace

std::optional<fs::path> self_executable() {
    std::error_code ec;
    auto p = fs::canonical("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

fs::path launch_command(const fs::path& executable) {
    // For /usr/lib/morvo/morvo this is /usr/bin/morvo: three levels up, then bin and the file
    // name.
    const fs::path command = executable.parent_path().parent_path().parent_path() / "bin" / executable.filename();
    std::error_code ec;
    // When the bin entry is missing, equivalent reports the error through ec and returns false, so
    // the executable itself is used.
    if (executable.parent_path().filename() == "morvo" && fs::equivalent(command, executable, ec)) return command;
    return executable;
}

std::optional<fs::path> resource_dir() {
    const auto exe = self_executable();
    if (!exe) return std::nullopt;
    return exe->parent_path() / "resources";
}

fs::path app_config_dir() { return xdg_config_home() / kBundleId; }
fs::path app_local_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share") / kBundleId; }
fs::path app_cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache") / kBundleId; }

}  // namespace morvo
