/*
 * Hooks the web context's downloads so only the app's own view saves files, each into
 * download_dir(). on_download_started connects three handlers to each download. decide-destination
 * stores the page's suggested name on the download as object data and picks the target. failed or
 * finished then reports to the page through report. The kFailedKey mark keeps each download to at
 * most one report: finished skips it after a failure, and a cancel is not reported twice.
 */
#include "desktop/download_handler.h"

#include <nlohmann/json.hpp>

#include <string>

#include "common/log.h"
#include "common/text.h"
#include "common/user_dirs.h"
#include "files/file_io.h"

namespace morvo {

namespace {

constexpr const char* kNameKey = "morvo-download-name";
constexpr const char* kFailedKey = "morvo-download-failed";

// Only the last part of the page's name, so a name never leads elsewhere.
std::string plain_name(const char* suggested) {
    // g_path_get_basename strips directories, so "../../x.txt" becomes "x.txt"; a lone "/" stays
    // "/", and the next check replaces it.
    gchar* base = suggested ? g_path_get_basename(suggested) : nullptr;
    std::string name = base ? base : "";
    g_free(base);
    if (name.empty() || name == "." || name == ".." || name == "/") return "download";
    return name;
}

void report(WebKitDownload* download, nlohmann::json detail) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (!view) return;
    const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kNameKey));
    // name is the page's raw suggestion, not the basename used on disk.
    detail["name"] = name ? name : "";
    const std::string script = "window.dispatchEvent(new CustomEvent('morvo-download', {detail: " +
                               detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
    const std::string name = plain_name(suggested);
    // The raw suggestion is kept for report; g_free releases the copy together with the download.
    g_object_set_data_full(G_OBJECT(download), kNameKey, g_strdup(suggested ? suggested : ""), g_free);
    const auto dir = download_dir();
    Status made = dir ? make_directories(*dir) : Status{Error{"no home directory"}};
    if (!made) {
        log::warn("Download of " + quoted_path(name) + " failed: " + made.error());
        // Marked before cancelling, so the failed signal the cancel may raise adds no second
        // report.
        g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
        report(download, {{"error", made.error()}});
        webkit_download_cancel(download);
        return TRUE;
    }
    const auto target = unused_file_path(*dir, name);
    // A file that appears there meanwhile fails the download rather than being replaced.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, target.c_str());
    // TRUE tells WebKit the destination is decided and stops other handlers.
    return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
    g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
    const std::string reason = error ? error->message : "unknown error";
    log::warn("Download failed: " + reason);
    report(download, {{"error", reason}});
}

void on_finished(WebKitDownload* download, gpointer) {
    if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
    const char* destination = webkit_download_get_destination(download);
    report(download, {{"path", utf8_lossy(destination ? destination : "")}});
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer view) {
    // Only the app's own page downloads; anything else is not ours to save.
    if (webkit_download_get_web_view(download) != WEBKIT_WEB_VIEW(view)) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void install_download_handler(WebKitWebContext* context, WebKitWebView* view) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), view);
}

}  // namespace morvo
