#pragma once
// Small file operations whose failures carry the operating system's text.
#include <filesystem>
#include <string>

#include "common/result.h"

namespace morvo {

// A path "exists" when its metadata can be read, symbolic links followed.
bool path_exists(const std::filesystem::path& path);

// Opens a file that must be a regular one (or a directory, when flags allow):
// a FIFO, socket or device at the path is an error, never a wait. The
// descriptor is the caller's to close. With O_CREAT a symbolic link at the
// path is an error too, never followed.
Result<int> open_regular_file(const std::filesystem::path& path, int flags, int mode = 0666);

// What any whole file read may hold: past it the page could not be handed the
// text (a JavaScript string's limit is near), and memory would go to waste.
inline constexpr size_t kMaxReadBytes = size_t{256} << 20;

// Reads the whole file; one larger than max_bytes is refused before it is read.
Result<std::string> read_file_bytes(const std::filesystem::path& path, size_t max_bytes = kMaxReadBytes);

// Reads the whole file; content that is not UTF-8 is an error.
Result<std::string> read_utf8_file(const std::filesystem::path& path, size_t max_bytes = kMaxReadBytes);

// Creates or truncates the file and writes the bytes in place.
Status write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes beside the target and renames over it, so a failure never leaves a
// half-written file behind; the file and the folder's entry are on disk when
// it returns.
Status replace_file(const std::filesystem::path& path, std::string_view bytes);

// Flushes a file's content and its folder's entry for it to disk.
Status sync_file_and_folder(const std::filesystem::path& path);

// Creates the file with these bytes; fails with EEXIST's text when it is
// already there, so a file that appeared meanwhile is never truncated. A
// write that fails takes the new file away again.
Status write_new_file(const std::filesystem::path& path, std::string_view bytes);

// Copies the content byte for byte into a new file (never over an existing one).
Status copy_file_contents(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether a failure was that the target already exists.
bool already_exists(const Status& status);

// Something is at the path: a file, a folder, or even a dangling link.
bool path_taken(const std::filesystem::path& path);

// A name that stays in the folder it is joined to: not empty, ".", ".." and
// without "/" or NUL.
bool is_plain_file_name(const std::string& name);

// A plain name the user sees for what it is, for files we put in their
// folders: not hidden (no leading dot), read as stored (see reads_as_stored).
bool is_shown_file_name(const std::string& name);
inline constexpr const char* kNotShownFileName =
    "the file name must be a plain name without a directory, a leading dot or control characters";

// dir/name when nothing is there (not even a dangling link), else the first
// free "stem (2).ext", "stem (3).ext", ...; a file is never chosen to be replaced.
std::filesystem::path unused_file_path(const std::filesystem::path& dir, const std::string& name);

// dir/<prefix>YYYY-MM-DD_HH-MM-SS<ext> for the local time now, or the next
// free name: where a file that could not be read is set aside.
std::filesystem::path set_aside_path(const std::filesystem::path& dir, const std::string& prefix,
                                     const std::string& ext);

// mkdir -p with mode 0777 before the umask.
Status make_directories(const std::filesystem::path& path);

}  // namespace morvo
