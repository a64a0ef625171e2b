#pragma once
// The camera preview as the page fetches it: GET /__preview/frame?after=N
// answers the latest frame newer than N (200, image/jpeg, its number in
// X-Preview-Frame) or 204 when there is none, for the app's own page only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "supervisor/preview_frames.h"

namespace morvo {

inline constexpr const char* kPreviewPath = "/__preview/frame";

struct PreviewResponse {
    unsigned status = 204;
    std::string content_type = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// view_uri: the page the request comes from; page_origin: the origin the
// shell shows (the app's, or the development server's, which then needs CORS).
PreviewResponse preview_response(const PreviewFrames& frames, const std::string& view_uri, const std::string& query,
                                 const std::string& page_origin);

}  // namespace morvo
