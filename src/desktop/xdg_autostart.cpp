/*
 * Writes, reads and removes the XDG autostart entry for the given executable; enabled means the
 * file exists and its [Desktop Entry] group does not set Hidden=true.
 */
#include "desktop/xdg_autostart.h"

#include <cstdlib>
#include <sstream>

#include "common/text.h"
#include "files/file_io.h"
#include "common/user_dirs.h"

namespace morvo {

// For /opt/a"b%c the first pass gives "/opt/a\"b%c" and the second gives "/opt/a\\"b%%c"; a
// newline passes the first loop untouched and is written as \n by the second.
std::string desktop_exec_value(const std::filesystem::path& executable) {
    // Inside a quoted argument ", `, $ and \ take a backslash; the value as a
    // whole then escapes each backslash again, and % becomes %%.
    std::string arg = "\"";
    for (char c : executable.native()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
        arg += c;
    }
    arg += '"';
    std::string value;
    for (char c : arg) {
        if (c == '\\') value += "\\\\";
        else if (c == '%') value += "%%";
        else if (c == '\n') value += "\\n";
        else value += c;
    }
    return value;
}

XdgAutostart::XdgAutostart(std::filesystem::path executable) : executable_(std::move(executable)) {}

std::filesystem::path XdgAutostart::entry_path() const {
    return xdg_config_home() / "autostart" / "Morvo.desktop";
}

Result<bool> XdgAutostart::is_enabled() {
    const auto path = entry_path();
    if (!path_exists(path)) return false;
    auto text = read_file_bytes(path);
    if (!text) return Error{text.error()};
    std::istringstream lines(*text);
    bool in_entry = false;
    for (std::string line; std::getline(lines, line);) {
        // A group header switches in_entry, so Hidden in any other group is ignored.
        if (!line.empty() && line.front() == '[') in_entry = line == "[Desktop Entry]";
        else if (in_entry && line.rfind("Hidden", 0) == 0) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            // Spaces around = are trimmed, so Hidden = true matches, while a key such as HiddenFoo
            // does not; the value must be exactly true.
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            while (!key.empty() && key.back() == ' ') key.pop_back();
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (key == "Hidden" && value == "true") return false;
        }
    }
    return true;
}

Status XdgAutostart::enable() {
    const auto path = entry_path();
    if (auto made = make_directories(path.parent_path()); !made) return made;
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name=Morvo\n"
        "Comment=Notice and reduce nail biting\n"
        "Exec=" + desktop_exec_value(executable_) + "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    // The whole file is replaced, which also drops any Hidden line a user added.
    return replace_file(path, entry);
}

Status XdgAutostart::disable() {
    std::error_code ec;
    // Removing an absent file sets no error, so disabling twice succeeds.
    std::filesystem::remove(entry_path(), ec);
    if (ec) return Error{os_error_text(ec)};
    return success();
}

}  // namespace morvo
