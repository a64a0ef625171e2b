#pragma once
// A copy of the journal on disk, beside the web view's local storage: written
// atomically and durably before the page reports a save, read at start to
// recover what local storage lost. Copies that could not be read are set
// aside beside it, never overwritten.
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace morvo {

inline constexpr const char* kJournalFileName = "morvo_journal.json";

// The journal file's text; nullopt when there is none yet. A file that is not
// UTF-8 text is an error (the caller sets it aside).
Result<std::optional<std::string>> read_journal_file();

// Replaces the journal file with `contents`: a temporary file, fsync, rename,
// fsync of the folder. When it returns success the journal is on disk.
Status save_journal_file(const std::string& contents);

// Keeps `contents` (a journal that could not be read) in a new file of its own
// in the app data directory; returns its full path.
Result<std::string> set_aside_journal(const std::string& contents);

// Moves the journal file itself aside under a new name; returns the new path.
Result<std::string> set_aside_journal_file();

}  // namespace morvo
