/*
 * Reads, saves and sets aside the journal copy kept as morvo_journal.json in the app data
 * directory. A missing file reads as nullopt, which is distinct from a read error. Saving replaces
 * the file atomically and durably through replace_file. When the text cannot be used,
 * set_aside_journal writes the given contents to a new timestamped file, and
 * set_aside_journal_file renames the file itself to such a name. Both flush the new file and its
 * folder before returning its path, decoded lossily for the page.
 */
#include "files/journal_file.h"

#include <cerrno>
#include <cstdio>

#include "common/log.h"
#include "common/text.h"
#include "files/app_data_dir.h"
#include "files/file_io.h"

namespace morvo {

namespace {

// "morvo_journal_unreadable_2025-03-14_09-26-53.json", or the next free name.
std::filesystem::path unreadable_copy_path(const std::filesystem::path& dir) {
    return set_aside_path(dir, "morvo_journal_unreadable_", ".json");
}

}  // namespace

Result<std::optional<std::string>> read_journal_file() {
    auto path = app_data_file(kJournalFileName);
    if (!path) return Error{path.error()};
    // Absence is not an error: on a first start there is nothing to recover.
    if (!path_exists(*path)) return std::optional<std::string>{};
    auto text = read_utf8_file(*path);
    // Text that is not UTF-8, or that is larger than kMaxReadBytes, is an error here; the caller
    // decides whether to set it aside.
    if (!text) return Error{"Failed to read journal file: " + text.error()};
    return std::optional<std::string>{std::move(*text)};
}

Status save_journal_file(const std::string& contents) {
    auto path = app_data_file(kJournalFileName);
    if (!path) return Error{path.error()};
    if (auto saved = replace_file(*path, contents); !saved) {
        log::error("Failed to save journal file: " + saved.error());
        return Error{"Failed to save journal file: " + saved.error()};
    }
    return success();
}

Result<std::string> set_aside_journal(const std::string& contents) {
    auto dir = get_app_data_dir();
    if (!dir) return Error{dir.error()};
    const auto target = unreadable_copy_path(*dir);
    // Creation is exclusive, so a name taken between choosing it and writing causes a failure
    // rather than an overwrite.
    if (auto written = write_new_file(target, contents); !written)
        return Error{"Failed to set the unreadable journal aside: " + written.error()};
    if (auto synced = sync_file_and_folder(target); !synced)
        return Error{"Failed to set the unreadable journal aside: " + synced.error()};
    log::warn("An unreadable journal was set aside at " + quoted_path(target));
    return utf8_lossy(target.native());
}

Result<std::string> set_aside_journal_file() {
    auto path = app_data_file(kJournalFileName);
    if (!path) return Error{path.error()};
    const auto target = unreadable_copy_path(path->parent_path());
    // Moving keeps the original bytes exactly, without reading them into memory.
    if (std::rename(path->c_str(), target.c_str()) != 0)
        return Error{"Failed to set the unreadable journal aside: " + os_error_text(errno)};
    if (auto synced = sync_file_and_folder(target); !synced)
        return Error{"Failed to set the unreadable journal aside: " + synced.error()};
    log::warn("The unreadable journal file was set aside at " + quoted_path(target));
    return utf8_lossy(target.native());
}

}  // namespace morvo
