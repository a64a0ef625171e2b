#pragma once
// Keeps every frame on the app's origin and hands web links to the system.
#include <webkit2/webkit2.h>

#include <string>

#include "common/result.h"

namespace morvo {

// http, https, mailto and tel are the schemes the system may open.
bool is_openable_link(const std::string& uri);

// Opens the URI with the desktop's default handler.
Status open_with_system(const std::string& uri);

// Installs the navigation policy on the view.
void install_navigation_policy(WebKitWebView* view, std::string app_origin);

}  // namespace morvo
