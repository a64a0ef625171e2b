/*
 * Finds, creates, reads, clears and fingerprints the detection log in the app data directory. Each
 * command first calls get_detection_log_file_path, which makes sure a file is there. If
 * nailbite_log.txt exists, the new log is seeded from it; otherwise a "Created" header is written
 * with exclusive creation, so a file the detector made in the meantime is kept. Reading drops a
 * leading byte-order mark and decodes lossily, clearing truncates the file and writes a "Cleared"
 * header, and the stamp joins stat fields so a poller can tell when the file changed.
 */
#include "files/detection_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "common/text.h"
#include "files/app_data_dir.h"
#include "files/file_io.h"
#include "common/log.h"

namespace morvo {

namespace {

// Both header lines begin with "#", which last_detection_line skips as comments, so a new or
// cleared log holds no detection.
std::string header(const char* label) {
    return "# Morvo Detection Log\n# " + std::string(label) + ": " + local_timestamp_now() + "\n";
}

}  // namespace

Result<std::filesystem::path> get_detection_log_file_path() {
    auto dir = get_app_data_dir();
    if (!dir) return Error{dir.error()};
    const auto path = *dir / "morvo_detections.log";
    // An existing log always wins; the combined log is looked at only while morvo_detections.log
    // is absent.
    if (path_exists(path)) return path;
    const auto combined = *dir / "nailbite_log.txt";
    if (path_exists(combined)) {
        // The detector may create the file at any moment: never copy over it.
        if (auto copied = copy_file_contents(combined, path); already_exists(copied))
            return path;
        else if (!copied)
            log::warn("Failed to seed detection log from existing combined log: " + copied.error());
        else
            log::info("Seeded detection log from existing combined log at " + quoted_path(combined));
        // The path is returned even after a failed copy, which is only logged; the next call finds
        // the log still absent and tries the copy again.
        return path;
    }
    // write_new_file creates exclusively, so an EEXIST failure means the detector created the file
    // between the check above and here, and that counts as success.
    if (auto made = write_new_file(path, header("Created")); !made && !already_exists(made))
        return Error{"Failed to create detection log file: " + made.error()};
    return path;
}

Result<std::string> read_log_file() {
    log::debug("Reading Python detection log file");
    auto path = get_detection_log_file_path();
    if (!path) return Error{path.error()};
    auto bytes = read_file_bytes(*path);
    if (!bytes) {
        log::error("Failed to read Python detection log file: " + bytes.error());
        return Error{"Failed to read log file: " + bytes.error()};
    }
    // A byte-order mark (editors write one) is no part of the first line.
    std::string_view text = *bytes;
    // substr on text shorter than three bytes returns what is there, so short or empty files need
    // no separate check.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // One bad byte must not hide the whole history: it reads as U+FFFD, and
    // only the line it stands in is then malformed. The file stays as it is.
    return utf8_lossy(text);
}

Result<std::string> clear_log_file() {
    log::info("Clearing Python detection log file");
    auto path = get_detection_log_file_path();
    if (!path) return Error{path.error()};
    // Truncates in place and writes the header, so the stamp changes; a watch then reads only
    // header lines, whose last detection line is "", and reports nothing.
    if (auto written = write_file(*path, header("Cleared")); !written) {
        log::error("Failed to clear Python detection log file: " + written.error());
        return Error{"Failed to clear log file: " + written.error()};
    }
    log::info("Python detection log file cleared successfully");
    return std::string("Log file cleared successfully");
}

Result<std::string> get_log_file_path_cmd() {
    log::debug("Getting Python detection log file path");
    auto path = get_detection_log_file_path();
    if (!path) return Error{path.error()};
    log::info("Detection log file path: " + path->native());
    // The log line shows the raw native path, while the page gets it decoded lossily as UTF-8.
    return utf8_lossy(path->native());
}

Result<std::string> get_log_file_stamp() {
    auto path = get_detection_log_file_path();
    if (!path) return Error{path.error()};
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) return Error{"Failed to read log file: " + os_error_text(errno)};
    std::ostringstream stamp;
    // Inode and device change when the file is replaced by a rename, and nanosecond times catch
    // writes within the same second that leave the size unchanged.
    stamp << st.st_dev << ':' << st.st_ino << ':' << st.st_size << ':' << st.st_mtim.tv_sec << '.'
          << st.st_mtim.tv_nsec << ':' << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec;
    return stamp.str();
}

}  // namespace morvo
