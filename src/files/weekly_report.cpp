#include "files/weekly_report.h"

#include <unistd.h>

#include <cerrno>

#include "common/text.h"
#include "common/user_dirs.h"
#include "files/file_io.h"

namespace morvo {

namespace {

// The first of name, "name (2)", ... under which neither file is there yet.
std::string free_stem(const std::filesystem::path& dir, const std::string& name) {
    std::string stem = name;
    for (int n = 2; path_taken(dir / (stem + ".html")) || path_taken(dir / (stem + ".pdf")); ++n)
        stem = name + " (" + std::to_string(n) + ")";
    return stem;
}

// Prints beside the target and then links the finished file in, so a PDF is
// never half there and never lands on a file that appeared meanwhile.
Status write_pdf(const std::string& html, const std::filesystem::path& target, const PdfRenderer& render) {
    const auto part = unused_file_path(target.parent_path(), "." + target.filename().native() + ".part");
    Status printed = render(html, part);
    if (printed && ::link(part.c_str(), target.c_str()) != 0) printed = Error{os_error_text(errno)};
    ::unlink(part.c_str());
    if (!printed) return printed;
    return sync_file_and_folder(target);
}

}  // namespace

Result<SavedReport> save_weekly_report(const std::string& name, const std::string& html, const PdfRenderer& render) {
    const auto found = desktop_dir();
    if (!found) return Error{"Could not locate Desktop directory"};
    const auto& desktop = *found;
    if (!is_shown_file_name(name)) return Error{std::string("Failed to write export file: ") + kNotShownFileName};
    if (auto made = make_directories(desktop); !made)
        return Error{"Failed to create directory for export: " + made.error()};
    const std::string stem = free_stem(desktop, name);
    const auto html_path = desktop / (stem + ".html");
    if (auto written = write_new_file(html_path, html); !written)
        return Error{"Failed to write export file: " + written.error()};
    if (auto synced = sync_file_and_folder(html_path); !synced)
        return Error{"Failed to write export file: " + synced.error()};

    SavedReport saved{utf8_lossy(html_path.native()), {}, {}};
    const auto pdf_path = desktop / (stem + ".pdf");
    if (auto pdf = write_pdf(html, pdf_path, render); pdf) saved.pdf_path = utf8_lossy(pdf_path.native());
    else saved.pdf_error = pdf.error();
    return saved;
}

}  // namespace morvo
