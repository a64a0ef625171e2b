#pragma once
// Opening the backend log at start-up and the three commands that read,
// clear and locate it.
#include <string>

#include "common/result.h"

namespace morvo {

// Opens morvo_backend.log for appending, installs the logger and writes the
// banner. The error is the reason printed after "Failed to setup logging: ".
Status setup_backend_log();

Result<std::string> read_backend_log_file();
Result<std::string> clear_backend_log_file();
Result<std::string> get_backend_log_file_path_cmd();

}  // namespace morvo
