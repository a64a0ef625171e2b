#pragma once
// The user interface's files, compiled into the executable compressed.
#include <optional>
#include <string>
#include <string_view>

namespace morvo {

struct UiFile {
    std::string bytes;
    std::string content_type;
};

// The file for a URL path ("/main.js"); a path without a file extension is a
// route of the single-page app and yields index.html.
std::optional<UiFile> find_ui_file(std::string_view url_path);

std::string content_type_for(std::string_view path);

}  // namespace morvo
