/*
 * Routes GLib structured log records into the backend log. Once installed, write_record picks the
 * domain and message fields, maps GLib levels to the backend's, and claims every record.
 */
#include "shell/glib_log_bridge.h"

#include <glib.h>

#include <string>

#include "common/log.h"

namespace morvo {

namespace {

GLogWriterOutput write_record(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize i = 0; i < count; ++i) {
        if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
        else if (g_strcmp0(fields[i].key, "MESSAGE") == 0) message = static_cast<const char*>(fields[i].value);
    }
    // A record without a message is dropped but still reported as handled, so GLib prints nothing.
    if (!message) return G_LOG_WRITER_HANDLED;
    log::Level ours;
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ours = log::Level::Error;
    else if (level & G_LOG_LEVEL_WARNING) ours = log::Level::Warn;
    else if (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) ours = log::Level::Info;
    else if (g_log_writer_default_would_drop(level, domain)) return G_LOG_WRITER_HANDLED;
    else ours = log::Level::Debug;
    log::write(ours, domain ? domain : "glib", message);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_glib_logs_to_backend_log() {
    // Without a backend log, GLib keeps its default writer.
    if (log::installed()) g_log_set_writer_func(write_record, nullptr, nullptr);
}

}  // namespace morvo
