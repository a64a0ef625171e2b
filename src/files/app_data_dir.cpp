/*
 * Resolves the Morvo directory under the home's Application Support and creates it when missing.
 * On every call it also copies the two legacy files from the Harlun directory when they are absent
 * in the new one.
 */
#include "files/app_data_dir.h"

#include <sys/stat.h>

#include "files/file_io.h"
#include "common/user_dirs.h"
#include "common/log.h"

namespace morvo {

namespace {

void migrate_legacy_files(const std::filesystem::path& legacy, const std::filesystem::path& target) {
    for (const char* name : {"nailbite_log.txt", "morvo_backend.log"}) {
        const auto from = legacy / name;
        const auto to = target / name;
        // Copies, not moves: the legacy file stays, and an existing target is never overwritten,
        // so later calls skip it.
        if (!path_exists(from) || path_exists(to)) continue;
        // A copy refused because the target already exists is skipped without a message.
        if (auto copied = copy_file_contents(from, to); already_exists(copied)) {
            continue;
        } else if (!copied) {
            log::warn(std::string("Failed to migrate legacy ") + name + ": " + copied.error());
        } else {
            log::info(std::string("Migrated legacy ") + name + " from Harlun to Morvo directory");
        }
    }
}

}  // namespace

Result<std::filesystem::path> get_app_data_dir() {
    const auto home = home_dir();
    if (!home) return Error{"Could not find home directory"};
    const auto support = *home / "Library" / "Application Support";
    const auto dir = support / "Morvo";
    const auto legacy = support / "Harlun";
    if (!path_exists(dir)) {
        if (auto made = make_directories(dir); !made)
            return Error{"Failed to create app data directory: " + made.error()};
    }
    if (path_exists(legacy)) migrate_legacy_files(legacy, dir);
    return dir;
}

// Runs the whole directory check and migration each time.
Result<std::filesystem::path> app_data_file(const std::string& name) {
    auto dir = get_app_data_dir();
    if (!dir) return Error{dir.error()};
    return *dir / name;
}

}  // namespace morvo
