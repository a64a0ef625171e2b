#include "files/reflections_export.h"

#include "common/text.h"
#include "files/file_io.h"
#include "common/user_dirs.h"

namespace morvo {

Result<std::string> save_reflections_export(const std::string& filename, const std::string& contents) {
    const auto found = desktop_dir();
    if (!found) return Error{"Could not locate Desktop directory"};
    const auto& desktop = *found;
    if (!is_plain_file_name(filename))
        return Error{"Failed to write export file: the file name must be a plain name without a directory"};
    if (auto made = make_directories(desktop); !made)
        return Error{"Failed to create directory for export: " + made.error()};
    const auto target = desktop / filename;
    if (auto written = replace_file(target, contents); !written)
        return Error{"Failed to write export file: " + written.error()};
    return utf8_lossy(target.native());
}

}  // namespace morvo
