/*
 * Builds the detection log's path under the home directory, formats timestamped lines and appends
 * them one at a time, opening and closing the file for each line.
 */
#include "detection_log_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "files/file_io.h"
#include "common/user_dirs.h"

namespace morvo::detector {

std::filesystem::path detection_log_path() {
    const auto home = home_dir();
    if (!home) return {};
    return *home / "Library" / "Application Support" / "Morvo" / "morvo_detections.log";
}

std::string detection_line(std::time_t when, const std::string& text) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // With empty text the line is the stamp alone, with no trailing space.
    return text.empty() ? std::string(stamp) : std::string(stamp) + " " + text;
}

bool append_detection_line(const std::filesystem::path& log, const std::string& line) {
    // An empty path means no home directory was found, so nothing is written.
    if (log.empty() || !make_directories(log.parent_path())) return false;
    const auto opened = open_regular_file(log, O_WRONLY | O_APPEND | O_CREAT);
    if (!opened) return false;
    const int fd = *opened;
    // The newline is added here, so callers pass lines without one. A partial write counts as
    // failure.
    const std::string data = line + "\n";
    // One write: the app may read the file at any moment.
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    return ok;
}

}  // namespace morvo::detector
