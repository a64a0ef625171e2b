/*
 * Sets up, reads and clears morvo_backend.log in the app data directory, and reports its path.
 * setup_backend_log opens the file for appending and hands the descriptor, path, size limit and
 * banner to log::install. The other three resolve the path again on each call and return errors as
 * text, logging the read and clear failures.
 */
#include "files/backend_log_file.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "common/text.h"
#include "files/app_data_dir.h"
#include "files/file_io.h"
#include "common/log.h"

namespace morvo {

namespace {

constexpr const char* kFileName = "morvo_backend.log";
// Past this the log moves to morvo_backend.log.1: about a month of a
// detector running all day, and still quick to read back.
constexpr uint64_t kMaxLogBytes = 10 * 1024 * 1024;

}  // namespace

Status setup_backend_log() {
    auto dir = get_app_data_dir();
    if (!dir) return Error{"Failed to get log path: " + dir.error()};
    const auto path = *dir / kFileName;
    // Opened with O_APPEND and O_CREAT: earlier runs' lines are kept and a missing file is
    // created.
    const auto fd = open_regular_file(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!fd) return Error{"Failed to open log file: " + fd.error()};
    const std::string rule(58, '=');
    const std::vector<std::string> banner = {rule, "Morvo Backend Logging Initialized", "Log file: " + path.native(),
                                             rule};
    if (std::string reason; !log::install({*fd, path.native(), kMaxLogBytes, banner}, &reason))
        return Error{"Failed to initialize logger: " + reason};
    // Logged only after install succeeded, so the banner lines go through the new logger.
    for (const auto& line : banner) log::info(line);
    return success();
}

Result<std::string> read_backend_log_file() {
    log::debug("Reading backend log file");
    auto path = app_data_file(kFileName);
    if (!path) return Error{path.error()};
    auto text = read_utf8_file(*path);
    if (!text) {
        const std::string message = "Failed to read backend log file: " + text.error();
        log::error(message);
        return Error{message};
    }
    return text;
}

Result<std::string> clear_backend_log_file() {
    log::info("Clearing backend log file");
    auto path = app_data_file(kFileName);
    if (!path) return Error{path.error()};
    // Clearing overwrites the file with a two-line header carrying the local time of clearing,
    // instead of leaving it empty.
    const std::string header = "# Morvo Backend Log\n# Cleared: " + local_timestamp_now() + "\n";
    if (auto written = write_file(*path, header); !written) {
        const std::string message = "Failed to clear backend log file: " + written.error();
        log::error(message);
        return Error{message};
    }
    log::info("Backend log file cleared successfully");
    return std::string("Backend log file cleared successfully");
}

Result<std::string> get_backend_log_file_path_cmd() {
    log::debug("Getting backend log file path");
    auto path = app_data_file(kFileName);
    if (!path) return Error{path.error()};
    log::info("Backend log file path: " + path->native());
    // Converted lossily, so a path with bytes that are not valid UTF-8 still yields text.
    return utf8_lossy(path->native());
}

}  // namespace morvo
