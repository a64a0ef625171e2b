#pragma once
#include <filesystem>
#include <string>

#include "common/result.h"

namespace morvo {

// ~/Library/Application Support/Morvo, created when missing; carries the
// combined log and the backend log over from the former "Harlun" directory.
Result<std::filesystem::path> get_app_data_dir();

// A file of that name in it.
Result<std::filesystem::path> app_data_file(const std::string& name);

}  // namespace morvo
