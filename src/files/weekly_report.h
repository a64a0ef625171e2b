#pragma once
// The weekly report on the user's desktop: the HTML document and its PDF
// print side by side under one free name.
#include <filesystem>
#include <functional>
#include <string>

#include "common/result.h"

namespace morvo {

// Prints a self-contained HTML document into a PDF file at target.
using PdfRenderer = std::function<Status(const std::string& html, const std::filesystem::path& target)>;

struct SavedReport {
    std::string html_path;
    std::string pdf_path;   // empty when the PDF could not be made
    std::string pdf_error;  // why, then
};

// Writes <desktop>/<name>.html and <desktop>/<name>.pdf, or "<name> (2)" and
// so on: neither file ever replaces one that is there. The HTML is written
// first; a PDF that fails leaves it and says why.
Result<SavedReport> save_weekly_report(const std::string& name, const std::string& html, const PdfRenderer& render);

}  // namespace morvo
