#pragma once
#include <string>

#include "common/result.h"

namespace morvo {

// Writes the export document to ~/Desktop/<filename> and returns the full
// path. Only a plain file name is accepted.
Result<std::string> save_reflections_export(const std::string& filename, const std::string& contents);

}  // namespace morvo
