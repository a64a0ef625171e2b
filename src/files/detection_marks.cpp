/*
 * Keeps the detection timestamps the user marked "not biting" as a JSON object {"notBiting":
 * [...]} in the app data directory. Every read and change holds file_lock(), so a change reads,
 * edits and rewrites the whole set with no other access in between. On read, entries that are not
 * strings of the form YYYY-MM-DD HH:MM:SS are dropped. A file that is not UTF-8 or not such an
 * object is renamed aside before an empty set is returned. Writes go through replace_file, so the
 * file holds either the old set or the new one.
 */
#include "files/detection_marks.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/text.h"
#include "files/app_data_dir.h"
#include "files/file_io.h"

namespace morvo {

namespace {

using nlohmann::json;

// Reads and writes of the file, one at a time.
std::mutex& file_lock() {
    static std::mutex lock;
    return lock;
}

// "morvo_detection_marks_unreadable_2025-03-14_09-26-53.json", or the next free name.
Status set_aside(const std::filesystem::path& path, const std::string& why) {
    const auto target = set_aside_path(path.parent_path(), "morvo_detection_marks_unreadable_", ".json");
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    // When the rename fails, the error reaches the caller instead of an empty set, so the next
    // write cannot replace the unreadable file.
    if (ec) return Error{"The unreadable marks could not be set aside: " + os_error_text(ec)};
    log::warn("Unreadable detection marks (" + why + ") were set aside at " + quoted_path(target));
    return success();
}

Result<std::set<std::string>> read_locked() {
    auto path = app_data_file(kMarksFileName);
    if (!path) return Error{path.error()};
    if (!path_exists(*path)) return std::set<std::string>{};
    auto text = read_utf8_file(*path);
    std::string why;
    if (text) {
        // With exceptions off, bad JSON parses to a discarded value, which is not an object, so it
        // takes the "not a list of marks" path.
        const json kept = json::parse(*text, nullptr, false);
        if (kept.is_object() && kept.contains("notBiting") && kept["notBiting"].is_array()) {
            std::set<std::string> marks;
            for (const auto& t : kept["notBiting"])
                if (t.is_string() && is_detection_timestamp(t.get<std::string>())) marks.insert(t.get<std::string>());
            return marks;
        }
        why = "not a list of marks";
    } else {
        why = text.error();
    }
    if (auto moved = set_aside(*path, why); !moved) return Error{moved.error()};
    return std::set<std::string>{};
}

Status write_locked(const std::set<std::string>& marks) {
    auto path = app_data_file(kMarksFileName);
    if (!path) return Error{path.error()};
    // The std::set is serialised in sorted order, indented by two spaces, with a closing newline.
    return replace_file(*path, json{{"notBiting", marks}}.dump(2) + "\n");
}

}  // namespace

bool is_detection_timestamp(const std::string& t) {
    if (t.size() != 19) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // Positions 4 and 7 must be '-', 10 a space, 13 and 16 ':', and the rest digits; digit
        // values are not range-checked.
        const bool ok = (i == 4 || i == 7) ? c == '-' : i == 10 ? c == ' ' : (i == 13 || i == 16) ? c == ':'
                                                                                                 : (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

Result<std::set<std::string>> read_detection_marks() {
    std::lock_guard guard(file_lock());
    return read_locked();
}

Result<std::set<std::string>> set_detection_mark(const std::string& timestamp, bool marked) {
    // Checked before the lock is taken, so a bad timestamp never touches the file.
    if (!is_detection_timestamp(timestamp)) return Error{"Not a detection time: " + timestamp};
    std::lock_guard guard(file_lock());
    auto read = read_locked();
    // A read failure, including a failed set-aside, returns before anything is written.
    if (!read) return read;
    std::set<std::string> marks = *read;
    // Marking twice or unmarking an absent timestamp leaves the set unchanged, but the file is
    // still rewritten.
    if (marked) marks.insert(timestamp);
    else marks.erase(timestamp);
    if (auto written = write_locked(marks); !written) return Error{"Failed to save the mark: " + written.error()};
    log::info(std::string(marked ? "Detection marked as not biting: " : "Mark taken back: ") + timestamp);
    return marks;
}

}  // namespace morvo
