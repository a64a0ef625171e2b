#pragma once
// The detection log shared with the detector program: where it lives, its
// creation from the former combined log or a header, and its commands.
#include <filesystem>
#include <string>

#include "common/result.h"

namespace morvo {

Result<std::filesystem::path> get_detection_log_file_path();

Result<std::string> read_log_file();
Result<std::string> clear_log_file();
Result<std::string> get_log_file_path_cmd();

// A cheap fingerprint of the detection log (device, inode, size, modification
// and change times): while it stays the same, the file was not written, so a
// reader polling the log can skip reading it again.
Result<std::string> get_log_file_stamp();

}  // namespace morvo
