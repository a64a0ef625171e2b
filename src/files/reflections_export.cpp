#include "files/reflections_export.h"

#include "common/text.h"
#include "files/file_io.h"
#include "common/user_dirs.h"

namespace morvo {

Result<std::string> save_reflections_export(const std::string& filename, const std::string& contents) {
    const auto found = desktop_dir();
    if (!found) return Error{"Could not locate Desktop directory"};
    const auto& desktop = *found;
    if (!is_shown_file_name(filename)) return Error{std::string("Failed to write export file: ") + kNotShownFileName};
    if (auto made = make_directories(desktop); !made)
        return Error{"Failed to create directory for export: " + made.error()};
    // Never over a file of the user's, nor over an export of the same minute:
    // the first free "name (2).html"; a file appearing meanwhile moves it on.
    std::filesystem::path target;
    Status written = Error{""};
    do {
        target = unused_file_path(desktop, filename);
        written = write_new_file(target, contents);
    } while (!written && already_exists(written));
    if (written) written = sync_file_and_folder(target);
    if (!written) return Error{"Failed to write export file: " + written.error()};
    return utf8_lossy(target.native());
}

}  // namespace morvo
