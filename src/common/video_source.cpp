/*
 * Sorts a source string into camera, pipeline or file, checking in that order.
 */
#include "common/video_source.h"

#include <algorithm>
#include <cctype>

namespace morvo {

VideoSource parse_video_source(const std::string& where) {
    const bool numeric =
        !where.empty() && std::all_of(where.begin(), where.end(), [](unsigned char c) { return std::isdigit(c); });
    // An empty string gives camera 0 and "2" gives camera 2, so an all-digit name is never read as
    // a file.
    if (where.empty() || numeric) return {VideoSource::Kind::Camera, where.empty() ? 0 : std::stoi(where)};
    if (where.find('!') != std::string::npos) return {VideoSource::Kind::Pipeline};
    return {VideoSource::Kind::File};
}

}  // namespace morvo
