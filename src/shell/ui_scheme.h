#pragma once
#include <webkit2/webkit2.h>

namespace morvo {

inline constexpr const char* kAppScheme = "morvo";
inline constexpr const char* kAppOrigin = "morvo://localhost";

// Serves the embedded UI under morvo://localhost, a secure, CORS-enabled origin.
void register_ui_scheme(WebKitWebContext* context);

}  // namespace morvo
