#pragma once
// The invoke channel: page scripts post {command, args}; the reply carries
// the command's JSON value or its error text. Only the app's origin may call.
#include <webkit2/webkit2.h>

#include <string>

#include "files/file_io.h"
#include "host/dispatcher.h"

namespace morvo {

// Injects the page scripts (bridge and notification routing) into the top
// frame and answers messages through the dispatcher. view is consulted for
// the origin of each message.
void install_invoke_bridge(WebKitUserContentManager* manager, WebKitWebView* view, Dispatcher& dispatcher,
                           std::string allowed_origin);

// Replies past this size are an error text instead: a JavaScript string
// holds at most 2^31 - 1 characters, and a reply near that would end the app.
// Files are read to the same limit.
inline constexpr size_t kMaxReplyBytes = kMaxReadBytes;

// The reply as the page gets it: {value} or {error}. A text value goes over
// as it is, so a large one (a whole log) is never escaped into JSON and
// parsed again; one over max_bytes becomes an error.
JSCValue* reply_object(JSCContext* context, const CommandResult& result, size_t max_bytes);

}  // namespace morvo
