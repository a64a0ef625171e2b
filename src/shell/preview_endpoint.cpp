/*
 * Turns a preview request into a response. A page whose URI is not on the shown origin gets 403. A
 * page shown from another origin also gets CORS headers. Otherwise the newest frame past the
 * query's after number is served, or the 204 defaults stand.
 */
#include "shell/preview_endpoint.h"

#include <cstdlib>

#include "host/same_origin.h"
#include "shell/ui_scheme.h"

namespace morvo {

namespace {

// Scans the '&'-separated query fields for the first one that starts with "after=" and parses its
// digits, so "a=1&after=42" gives 42. With no such field, or no digits, the result is 0, and any
// kept frame then counts as newer.
uint64_t after_number(const std::string& query) {
    const std::string key = "after=";
    for (size_t start = 0; start <= query.size();) {
        const size_t end = std::min(query.find('&', start), query.size());
        if (query.compare(start, key.size(), key) == 0)
            return std::strtoull(query.substr(start + key.size(), end - start - key.size()).c_str(), nullptr, 10);
        start = end + 1;
    }
    return 0;
}

}  // namespace

PreviewResponse preview_response(const PreviewFrames& frames, const std::string& view_uri, const std::string& query,
                                 const std::string& page_origin) {
    PreviewResponse response;
    if (!is_same_origin(view_uri, page_origin)) {
        response.status = 403;
        response.body = "Forbidden";
        return response;
    }
    // A development page is served from another origin: let it, and only it, read.
    if (page_origin != kAppOrigin) {
        response.headers.emplace_back("Access-Control-Allow-Origin", page_origin);
        response.headers.emplace_back("Access-Control-Expose-Headers", "X-Preview-Frame");
    }
    const auto frame = frames.newer_than(after_number(query));
    // With no newer frame the response stays at its defaults: 204 with an empty text/plain body.
    if (!frame) return response;
    response.status = 200;
    response.content_type = "image/jpeg";
    response.body = *frame->jpeg;
    response.headers.emplace_back("X-Preview-Frame", std::to_string(frame->number));
    return response;
}

}  // namespace morvo
