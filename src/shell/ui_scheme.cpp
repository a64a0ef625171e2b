#include "shell/ui_scheme.h"

#include <string>

#include "shell/embedded_ui.h"

namespace morvo {

namespace {

void finish(WebKitURISchemeRequest* request, std::string bytes, const std::string& type, guint status,
            const char* reason) {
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
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

void handle(WebKitURISchemeRequest* request, gpointer) {
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string prefix = std::string(kAppOrigin) + "/";
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    if (!g_str_has_prefix(uri, prefix.c_str()) && g_strcmp0(uri, kAppOrigin) != 0) {
        finish(request, "Not Found", "text/plain", 404, "Not Found");
        return;
    }
    auto file = find_ui_file(path ? path : "/");
    if (!file) {
        finish(request, "Not Found", "text/plain", 404, "Not Found");
        return;
    }
    finish(request, std::move(file->bytes), file->content_type, 200, "OK");
}

}  // namespace

void register_ui_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, handle, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace morvo
