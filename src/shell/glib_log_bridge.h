#pragma once

namespace morvo {

// Sends the records of GLib, GTK and WebKit to the backend log, with the
// library's log domain as the target.
void route_glib_logs_to_backend_log();

}  // namespace morvo
