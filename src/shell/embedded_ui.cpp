/*
 * Serves the user interface's files from a zlib-compressed blob linked into the executable,
 * indexed by a generated table giving each file's path, offset, packed size and unpacked size.
 * find_ui_file turns a URL path into an entry, with extensionless routes going to /index.html. It
 * inflates that entry and pairs the bytes with a content type chosen from the extension.
 */
#include "shell/embedded_ui.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

extern "C" const unsigned char morvo_ui_blob[];

namespace morvo {

namespace {

struct Entry {
    const char* path;
    uint32_t offset;
    uint32_t packed_size;
    uint32_t size;
};

const Entry kEntries[] = {
#include "ui_index.inc"
};

// Linear search; the paths must match exactly, including the leading slash.
const Entry* find_entry(std::string_view path) {
    for (const auto& e : kEntries)
        if (path == e.path) return &e;
    return nullptr;
}

// Only the last path segment counts: "/v1.2/route" has none, while "/main.js" has one.
bool has_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.find('.') != std::string_view::npos;
}

}  // namespace

// The extension is everything after the last dot. "/a/b.min.js" gives "js" and so text/javascript;
// a path with no dot, or an unknown extension, gives application/octet-stream.
std::string content_type_for(std::string_view path) {
    const auto dot = path.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? "" : path.substr(dot + 1);
    static const std::pair<std::string_view, std::string_view> types[] = {
        {"html", "text/html"},        {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"css", "text/css"},          {"json", "application/json"}, {"png", "image/png"},
        {"svg", "image/svg+xml"},     {"ico", "image/x-icon"},      {"jpg", "image/jpeg"},
        {"mp3", "audio/mpeg"},        {"woff2", "font/woff2"},      {"woff", "font/woff"},
        {"ttf", "font/ttf"},          {"txt", "text/plain"},        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
    };
    for (const auto& [e, type] : types)
        if (e == ext) return std::string(type);
    return "application/octet-stream";
}

std::optional<UiFile> find_ui_file(std::string_view url_path) {
    std::string path(url_path.empty() ? "/" : url_path);
    // "/settings" becomes "/index.html", so single-page routes load the app shell.
    if (path == "/" || !has_extension(path)) path = "/index.html";
    const Entry* e = find_entry(path);
    if (!e) return std::nullopt;
    UiFile file{std::string(e->size, '\0'), content_type_for(path)};
    uLongf size = e->size;
    // Fails unless zlib reports success and fills exactly the recorded size, so a truncated or
    // corrupt entry yields nullopt.
    if (uncompress(reinterpret_cast<Bytef*>(file.bytes.data()), &size, morvo_ui_blob + e->offset, e->packed_size) !=
            Z_OK ||
        size != e->size)
        return std::nullopt;
    return file;
}

}  // namespace morvo
