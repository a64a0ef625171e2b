#include "host/same_origin.h"

namespace morvo {

bool is_same_origin(const std::string& uri, const std::string& origin) {
    if (uri.compare(0, origin.size(), origin) != 0) return false;
    return uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
           uri[origin.size()] == '#';
}

}  // namespace morvo
