#pragma once
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "supervisor/preview_frames.h"

namespace morvo {

inline constexpr const char* kAppScheme = "morvo";
inline constexpr const char* kAppOrigin = "morvo://localhost";

// Serves the embedded UI under morvo://localhost, a secure, CORS-enabled
// origin, and the camera preview to the page shown from page_origin.
void register_ui_scheme(WebKitWebContext* context, std::string page_origin, std::shared_ptr<PreviewFrames> preview);

}  // namespace morvo
