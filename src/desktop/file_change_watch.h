#pragma once
// Tells when a file changes, through the desktop's file monitor (inotify):
// nothing runs while the file stays as it is, where a timer would wake the
// app every few seconds all day.
#include <filesystem>
#include <functional>

namespace morvo {

// on_change runs on the window's thread each time the file is written,
// created, replaced or removed (writes in quick succession may come as one).
// The watch lasts as long as the process. False when the file cannot be
// watched (logged).
bool watch_file_changes(const std::filesystem::path& file, std::function<void()> on_change);

}  // namespace morvo
