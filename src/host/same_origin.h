#pragma once
// The one origin rule of the app's page: who may call the backend, fetch the
// preview, or navigate the window without leaving it.
#include <string>

namespace morvo {

// True when uri is the origin itself or a path below it.
bool is_same_origin(const std::string& uri, const std::string& origin);

}  // namespace morvo
