#pragma once
// Text renderings shared by log lines, error texts and file headers.
#include <filesystem>
#include <ctime>
#include <string>
#include <string_view>

namespace morvo {

// The system's description of an errno value, then " (os error N)".
std::string os_error_text(int errnum);

// The error text of a std::error_code in the same form.
std::string os_error_text(const std::error_code& ec);

bool is_valid_utf8(std::string_view bytes);

// Valid UTF-8 that reads as it is stored: no control characters and no
// bidirectional formatting (U+202E turns "con\u202Etxt.html" into "conlmth.txt").
bool reads_as_stored(std::string_view text);

// Invalid byte sequences become U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The path between double quotes with backslash escapes for quotes, backslashes,
// control characters and bytes that are not UTF-8.
std::string quoted_path(const std::filesystem::path& path);

// Local wall-clock time now as YYYY-MM-DD HH:MM:SS.
// YYYY-MM-DD HH:MM:SS of a moment on the local clock, as the logs write it.
std::string local_timestamp(std::time_t t);
std::string local_timestamp_now();

}  // namespace morvo
