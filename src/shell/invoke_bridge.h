#pragma once
// The invoke channel: page scripts post {command, args}; the reply carries
// the command's JSON value or its error text. Only the app's origin may call.
#include <webkit2/webkit2.h>

#include <string>

#include "host/dispatcher.h"

namespace morvo {

// Injects the page scripts (bridge and notification routing) into the top
// frame and answers messages through the dispatcher. view is consulted for
// the origin of each message.
void install_invoke_bridge(WebKitUserContentManager* manager, WebKitWebView* view, Dispatcher& dispatcher,
                           std::string allowed_origin);

// True when uri is the origin itself or a path below it.
bool is_same_origin(const std::string& uri, const std::string& origin);

}  // namespace morvo
