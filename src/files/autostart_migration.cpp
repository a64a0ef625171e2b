/*
 * Replaces a leftover LaunchAgent plist by the login item: the current state is read first, then
 * the plist is deleted, and the login item is enabled only when it was not already.
 */
#include "files/autostart_migration.h"

#include <unistd.h>

#include <cerrno>

#include "common/text.h"
#include "files/file_io.h"
#include "common/user_dirs.h"
#include "common/log.h"

namespace morvo {

void migrate_macos_autostart(AutostartControl& autostart) {
    const auto home = home_dir();
    if (!home) {
        log::warn("Failed to resolve home directory for macOS autostart migration");
        return;
    }
    const auto legacy = *home / "Library" / "LaunchAgents" / "Morvo.plist";
    if (!path_exists(legacy)) return;

    bool enabled = false;
    // When the state cannot be read, enabled stays false and enabling is attempted.
    if (auto state = autostart.is_enabled(); !state)
        log::warn("Failed to read AppleScript autostart state: " + state.error());
    else
        enabled = *state;

    // If the plist cannot be removed, nothing is enabled and the plist stays, so the next call
    // tries again.
    if (::unlink(legacy.c_str()) != 0) {
        log::warn("Failed to remove legacy LaunchAgent autostart registration at " + quoted_path(legacy) +
                  ": " + os_error_text(errno));
        return;
    }
    log::info("Removed legacy LaunchAgent autostart registration at " + quoted_path(legacy));
    if (enabled) {
        log::info("AppleScript-based autostart is already enabled");
        return;
    }
    if (auto done = autostart.enable(); !done)
        log::warn("Failed to migrate macOS autostart registration: " + done.error());
    else
        log::info("Migrated macOS autostart registration to AppleScript login item");
}

}  // namespace morvo
