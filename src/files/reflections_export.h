#pragma once
#include <string>

#include "common/result.h"

namespace morvo {

// Writes the export document to ~/Desktop/<filename>, or to the first free
// "<name> (2).html", and returns the full path; nothing is replaced. Only a
// plain, visible file name is accepted.
Result<std::string> save_reflections_export(const std::string& filename, const std::string& contents);

}  // namespace morvo
