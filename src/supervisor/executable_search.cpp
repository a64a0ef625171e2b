/*
 * Finds the detector program and the detector's working directory, starting from the shell's
 * resource, config and current directories. find_detector_executable builds an ordered candidate
 * list and returns the first candidate that is a regular file and does not resolve to the running
 * app. choose_sounds_dir tries the resource directory, then the config directory's ancestors, then
 * the current directory.
 */
#include "supervisor/executable_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/text.h"
#include "files/file_io.h"
#include "common/user_dirs.h"
#include "common/log.h"

namespace morvo {

namespace fs = std::filesystem;

namespace {

// Returns up to count parents of start, nearest first. For "/a/b/c" with count 5 it gives "/a/b",
// "/a" and "/". It stops early when parent_path is empty or stops changing.
std::vector<fs::path> ancestors(const fs::path& start, int count) {
    std::vector<fs::path> out;
    fs::path p = start;
    for (int k = 0; k < count; ++k) {
        const fs::path parent = p.parent_path();
        if (parent.empty() || parent == p) break;
        out.push_back(parent);
        p = parent;
    }
    return out;
}

bool is_file_followed(const fs::path& p) {
    struct stat st {};
    // stat follows symlinks, so a link to a regular file is accepted.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool accepted(const fs::path& candidate, const std::optional<fs::path>& self) {
    if (!is_file_followed(candidate)) return false;
    if (!self) return true;
    std::error_code ec;
    const fs::path canonical = fs::canonical(candidate, ec);
    // A candidate that cannot be resolved is still accepted; only a proven match with the app is
    // rejected.
    if (ec) return true;
    if (canonical == *self) {
        log::debug("Skipping candidate " + quoted_path(candidate) + ": it is the running application executable");
        return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> find_detector_executable(const DetectorLocations& where) {
    const std::string e = kDetectorName;
    std::optional<fs::path> self;
    if (where.self_exe) {
        std::error_code ec;
        // Canonical form lets a relative or symlinked path to the app match a candidate's
        // canonical path. If the app's path cannot be resolved, no candidate is excluded.
        auto c = fs::canonical(*where.self_exe, ec);
        if (!ec) self = c;
    }
    std::vector<fs::path> candidates;
    if (where.resource_dir) {
        const fs::path& r = *where.resource_dir;
        candidates.push_back(r / "_up_" / "python" / "dist" / e / e);
        candidates.push_back(r / e / e);
        candidates.push_back(r / e);
    }
    if (where.config_dir)
        for (const auto& a : ancestors(*where.config_dir, 5))
            candidates.push_back(a / "python/dist/morvo" / e);
    if (const auto w = current_dir()) {
        candidates.push_back(*w / "python/dist/morvo" / e);
        for (const auto& a : ancestors(*w, 3)) candidates.push_back(a / "python/dist/morvo" / e);
    }
    // Order decides ties: resource paths first, then the config directory's ancestors, then the
    // working directory and its parents.
    for (const auto& c : candidates)
        if (accepted(c, self)) return c;
    return std::nullopt;
}

std::optional<SoundsDirChoice> choose_sounds_dir(const DetectorLocations& where) {
    if (where.resource_dir) {
        const fs::path sounds = *where.resource_dir / "_up_" / "sounds";
        if (path_exists(sounds)) return SoundsDirChoice{sounds, "Using sounds directory: " + quoted_path(sounds)};
        // Without "_up_/sounds", the resource directory itself is used, and its existence is not
        // checked.
        return SoundsDirChoice{*where.resource_dir, "Fallback to resource directory: " + quoted_path(*where.resource_dir)};
    }
    if (where.config_dir) {
        for (const auto& a : ancestors(*where.config_dir, 5))
            if (path_exists(a / "sounds")) return SoundsDirChoice{a, "Development sounds directory: " + quoted_path(a)};
        const auto w = current_dir();
        if (!w) return std::nullopt;
        return SoundsDirChoice{*w, "Development sounds directory: " + quoted_path(*w)};
    }
    const auto w = current_dir();
    if (!w) return std::nullopt;
    return SoundsDirChoice{*w, "Using CWD: " + quoted_path(*w)};
}

}  // namespace morvo
