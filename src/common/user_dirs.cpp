/*
 * Finds the user's home, configuration, desktop, download and working directories. Desktop and
 * download first look up home_dir, then read their key from user-dirs.dirs under xdg_config_home,
 * and fall back to a fixed name under home when the key is missing or unusable.
 */
#include "common/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace morvo {

std::optional<std::filesystem::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1), so a 16384-byte buffer is used instead; a buffer that is
    // still too small makes getpwuid_r fail and the result nullopt.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir ||
        !*pw.pw_dir)
        return std::nullopt;
    return std::filesystem::path(pw.pw_dir);
}

std::filesystem::path xdg_config_home() {
    if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v == '/') return v;
    const auto home = home_dir();
    // Without a home directory the result is /.config.
    return (home ? *home : std::filesystem::path("/")) / ".config";
}

namespace {

// The value of a key such as XDG_DESKTOP_DIR in user-dirs.dirs: a quoted
// "$HOME/..." or absolute path; "$HOME" alone means the folder is switched off.
std::optional<std::filesystem::path> configured_user_dir(const std::filesystem::path& home, const std::string& name) {
    std::ifstream in(xdg_config_home() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = name + "=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value;
        for (size_t i = key.size(); i + 1 < line.size(); ++i) {
            // A backslash keeps the next character as it is, so an escaped quote inside the value
            // stays a quote.
            if (line[i] == '\\' && i + 2 < line.size()) ++i;
            value += line[i];
        }
        // The first line with the key decides: "$HOME/Schreibtisch" gives home/Schreibtisch, while
        // "$HOME/" alone or a relative value gives nullopt.
        if (value.rfind("$HOME/", 0) == 0 && value.size() > 6) return home / value.substr(6);
        if (!value.empty() && value[0] == '/') return std::filesystem::path(value);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> desktop_dir() {
    const auto home = home_dir();
    if (!home) return std::nullopt;
    if (auto configured = configured_user_dir(*home, "XDG_DESKTOP_DIR")) return configured;
    return *home / "Desktop";
}

std::optional<std::filesystem::path> download_dir() {
    const auto home = home_dir();
    if (!home) return std::nullopt;
    if (auto configured = configured_user_dir(*home, "XDG_DOWNLOAD_DIR")) return configured;
    return *home / "Downloads";
}

std::optional<std::filesystem::path> current_dir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return p;
}

}  // namespace morvo
