#pragma once
// The detection log shared with the detector program: where it lives, its
// creation from the former combined log or a header, and the three commands.
#include <filesystem>
#include <string>

#include "common/result.h"

namespace morvo {

Result<std::filesystem::path> get_detection_log_file_path();

Result<std::string> read_log_file();
Result<std::string> clear_log_file();
Result<std::string> get_log_file_path_cmd();

}  // namespace morvo
