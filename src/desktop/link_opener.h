#pragma once
// Keeps every frame on the app's origin and hands web links to the system.
#include <webkit2/webkit2.h>

#include <string>

#include "common/result.h"
#include "host/plugins.h"

namespace morvo {

// http, https, mailto and tel are the schemes the system may open.
bool is_openable_link(const std::string& uri);

// Opens the URI with the desktop's default handler.
Status open_with_system(const std::string& uri);

// The opener plug-in: web, mail and phone links only.
class LinkOpener : public OpenerPlugin {
public:
    Status open_url(const std::string& url) override { return open_with_system(url); }
};

// Installs the navigation policy on the view.
void install_navigation_policy(WebKitWebView* view, std::string app_origin);

}  // namespace morvo
