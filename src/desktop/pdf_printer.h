#pragma once
// HTML to PDF with the web engine the app already carries: a web view of its
// own, off screen, prints the document to a file.
#include <filesystem>
#include <string>

#include "common/result.h"

namespace morvo {

// Called from any thread but the window's; the printing runs on the window's
// thread and this waits for the file. The document must be self-contained:
// the view runs no scripts and keeps no data.
Status print_html_to_pdf(const std::string& html, const std::filesystem::path& target);

}  // namespace morvo
