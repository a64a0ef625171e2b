/*
 * Maintains a set of "<timestamp> <pose>" lines learned from the recorded detection poses when the
 * user marks a detection as not biting. learn_not_biting_pose copies the matching recorded line
 * into the set and keeps only the newest kMaxNotBitingPoses. unlearn_not_biting_pose removes a
 * line, and the last two set functions count or delete the set. set_lock() serialises every
 * read-edit-rewrite and count of the set; the recorded poses file is read and removed outside that
 * lock. Writes go through replace_file.
 */
#include "files/not_biting_poses.h"

#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/log.h"
#include "common/text.h"
#include "files/app_data_dir.h"
#include "files/detection_marks.h"
#include "files/file_io.h"

namespace morvo {

namespace {

namespace fs = std::filesystem;

// Changes of the set, one at a time.
std::mutex& set_lock() {
    static std::mutex lock;
    return lock;
}

// The line must be longer than the timestamp and have a space right after it, so a line made only
// of the timestamp, or one with another character in that place, does not match.
bool line_of(const std::string& line, const std::string& timestamp) {
    return line.size() > timestamp.size() && line.compare(0, timestamp.size(), timestamp) == 0 &&
           line[timestamp.size()] == ' ';
}

// getline splits on '\n' and empty lines are dropped; a trailing '\r' stays part of its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The file's lines; none when there is no file yet.
Result<std::vector<std::string>> read_lines(const fs::path& path) {
    // A missing file reads as no lines, so a first learn or count needs no file.
    if (!path_exists(path)) return std::vector<std::string>{};
    auto bytes = read_file_bytes(path);
    if (!bytes) return Error{bytes.error()};
    return lines_of(*bytes);
}

Status write_lines(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return replace_file(path, text);
}

}  // namespace

Status learn_not_biting_pose(const std::string& timestamp) {
    if (!is_detection_timestamp(timestamp)) return Error{"Not a detection time: " + timestamp};
    auto poses = app_data_file(kDetectionPosesFileName);
    auto set = app_data_file(kNotBitingPosesFileName);
    if (!poses) return Error{poses.error()};
    if (!set) return Error{set.error()};
    // Like the set, the recorded poses are lines of "<timestamp> <pose>".
    auto recorded = read_lines(*poses);
    if (!recorded) return Error{recorded.error()};
    std::string pose;
    // When one timestamp was recorded more than once, the last matching line wins.
    for (const auto& line : *recorded)
        if (line_of(line, timestamp)) pose = line;
    // A detection without a recorded pose is not an error: the call succeeds and the set stays
    // untouched.
    if (pose.empty()) {
        log::info("No pose was recorded for the detection at " + timestamp + ": nothing to learn");
        return success();
    }

    // The lock is taken only after the recorded poses have been read, so that file's read does not
    // hold up other changes of the set.
    std::lock_guard guard(set_lock());
    auto read = read_lines(*set);
    if (!read) return Error{read.error()};
    std::vector<std::string> lines = *read;
    for (const auto& line : lines)
        if (line_of(line, timestamp)) return success();
    lines.push_back(pose);
    // New lines are appended, so the oldest sit at the front. With the set full, adding one line
    // drops exactly one line from the front.
    if (lines.size() > kMaxNotBitingPoses) {
        const size_t dropped = lines.size() - kMaxNotBitingPoses;
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(dropped));
        log::info("Forgot the " + std::to_string(dropped) + " oldest learned pose(s) to keep the newest " +
                  std::to_string(kMaxNotBitingPoses));
    }
    if (auto written = write_lines(*set, lines); !written) return Error{written.error()};
    log::info("Learned the pose of " + timestamp + " as not biting (" + std::to_string(lines.size()) + " in all)");
    return success();
}

Status unlearn_not_biting_pose(const std::string& timestamp) {
    auto set = app_data_file(kNotBitingPosesFileName);
    if (!set) return Error{set.error()};
    std::lock_guard guard(set_lock());
    auto lines = read_lines(*set);
    if (!lines) return Error{lines.error()};
    std::vector<std::string> kept;
    for (const auto& line : *lines)
        if (!line_of(line, timestamp)) kept.push_back(line);
    // When nothing matched, the file is not rewritten.
    if (kept.size() == lines->size()) return success();
    if (auto written = write_lines(*set, kept); !written) return Error{written.error()};
    log::info("Unlearned the pose of " + timestamp);
    return success();
}

Result<int> count_not_biting_poses() {
    auto set = app_data_file(kNotBitingPosesFileName);
    if (!set) return Error{set.error()};
    std::lock_guard guard(set_lock());
    auto lines = read_lines(*set);
    if (!lines) return Error{lines.error()};
    return static_cast<int>(lines->size());
}

Status forget_not_biting_poses() {
    auto set = app_data_file(kNotBitingPosesFileName);
    if (!set) return Error{set.error()};
    std::lock_guard guard(set_lock());
    std::error_code ec;
    // Removing a file that is not there sets no error, so forgetting twice succeeds.
    fs::remove(*set, ec);
    if (ec) return Error{"The learned poses could not be forgotten: " + os_error_text(ec)};
    log::info("Forgot the poses learned from the marks");
    return success();
}

Status clear_detection_poses() {
    auto poses = app_data_file(kDetectionPosesFileName);
    if (!poses) return Error{poses.error()};
    std::error_code ec;
    // Removing the recorded poses also succeeds when the file is absent, and it does not take
    // set_lock.
    fs::remove(*poses, ec);
    if (ec) return Error{"The recorded poses could not be removed: " + os_error_text(ec)};
    return success();
}

}  // namespace morvo
