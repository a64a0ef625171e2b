/*
 * Answers requests on the app's own scheme. register_ui_scheme puts the page origin and the
 * preview store into a context, which WebKit passes to handle for each request. handle answers 404
 * for URIs outside kAppOrigin, sends the preview path to serve_preview and serves embedded UI
 * files otherwise. Every reply goes through finish.
 */
#include "shell/ui_scheme.h"

#include <cstring>
#include <string>

#include "shell/embedded_ui.h"
#include "shell/preview_endpoint.h"

namespace morvo {

namespace {

// Owned by the scheme registration and freed through its destroy callback. A null preview turns
// the preview path off, so that path falls through to the file lookup.
struct SchemeContext {
    std::string page_origin;
    std::shared_ptr<PreviewFrames> preview;
};

// The body is moved into a heap string, and the GBytes frees that string when its last reference
// goes. The bytes are never copied, and they outlive this call. Each local reference is dropped
// only after finish_with_response has taken the response.
void finish(WebKitURISchemeRequest* request, std::string bytes, const std::string& type, guint status,
            const char* reason, const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    // Read before bytes is moved from.
    const gsize size = bytes.size();
    auto* copy = new std::string(std::move(bytes));
    GBytes* data = g_bytes_new_with_free_func(copy->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // Headers set here replace the response's own, so they carry the type too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : extra) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

void serve_preview(WebKitURISchemeRequest* request, const SchemeContext& context) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const gchar* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    // The query is the text after the first '?', without the '?'. No '?' gives an empty query,
    // which makes after 0.
    const gchar* query = std::strchr(uri, '?');
    auto response = preview_response(*context.preview, view_uri ? view_uri : "", query ? query + 1 : "",
                                     context.page_origin);
    // preview_response sets 200 or 403, or leaves the 204 default, so these three reasons cover
    // its statuses.
    const char* reason = response.status == 200 ? "OK" : response.status == 204 ? "No Content" : "Forbidden";
    finish(request, std::move(response.body), response.content_type, response.status, reason, response.headers);
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = *static_cast<const SchemeContext*>(data);
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string prefix = std::string(kAppOrigin) + "/";
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    if (!g_str_has_prefix(uri, prefix.c_str()) && g_strcmp0(uri, kAppOrigin) != 0) {
        finish(request, "Not Found", "text/plain", 404, "Not Found");
        return;
    }
    if (context.preview && g_strcmp0(path, kPreviewPath) == 0) {
        serve_preview(request, context);
        return;
    }
    // A request without a path is looked up as "/".
    auto file = find_ui_file(path ? path : "/");
    if (!file) {
        finish(request, "Not Found", "text/plain", 404, "Not Found");
        return;
    }
    finish(request, std::move(file->bytes), file->content_type, 200, "OK");
}

}  // namespace

void register_ui_scheme(WebKitWebContext* context, std::string page_origin, std::shared_ptr<PreviewFrames> preview) {
    auto* data = new SchemeContext{std::move(page_origin), std::move(preview)};
    // WebKit deletes the context through this callback when the scheme goes away.
    webkit_web_context_register_uri_scheme(context, kAppScheme, handle, data,
                                           [](gpointer p) { delete static_cast<SchemeContext*>(p); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Registering the scheme as secure and CORS-enabled lets the development origin fetch the
    // preview, given the Access-Control headers that preview_response adds.
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace morvo
