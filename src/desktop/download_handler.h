#pragma once
// Saves the page's downloads into the user's download folder, never over a
// file that is there, and tells the page where each one went.
#include <webkit2/webkit2.h>

namespace morvo {

// Downloads of `view` land in download_dir(); each end is reported to the page
// as a "morvo-download" event whose detail holds the suggested `name` and
// either the `path` written or the `error`.
void install_download_handler(WebKitWebContext* context, WebKitWebView* view);

}  // namespace morvo
