/*
 * Connects the page to the backend dispatcher through a WebKit script message channel named
 * "morvo". on_message checks the page's origin, parses the message and hands it to the dispatcher.
 * Each result, from whatever thread, goes through send_reply onto the main context, where
 * reply_object turns it into {value} or {error}. install_invoke_bridge must run before the page
 * loads, since it injects the channel and bridge scripts at document start.
 */
#include "shell/invoke_bridge.h"

#include <malloc.h>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "host/invoke_message.h"
#include "host/same_origin.h"
#include "page_scripts.h"

namespace morvo {

namespace {

constexpr const char* kChannelWorld = "morvo-channel";
// 8 MiB, i.e. 8 388 608 bytes: string replies longer than this trigger malloc_trim once freed.
constexpr size_t kLargeReplyBytes = size_t{8} << 20;

struct Bridge {
    WebKitWebView* view;
    Dispatcher* dispatcher;
    std::string origin;
    bool connected = false;
};

// Holds its own references to the reply and the JS context until the destroy notify releases them.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    CommandResult result;
};

// A JS string of backend text; invalid UTF-8 (a detector's raw output) becomes U+FFFD.
JSCValue* text_value(JSCContext* context, const std::string& text) {
    // Invalid bytes are replaced by g_utf8_make_valid before reaching JavaScriptCore.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        JSCValue* value = jsc_value_new_string(context, valid);
        g_free(valid);
        return value;
    }
    // Valid text goes in with its explicit length.
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

}  // namespace

// A failure gives {error: message}, a JSON string gives {value: string}, and any other JSON is
// serialised and rebuilt as a JS value, e.g. {"n":1} becomes an object.
JSCValue* reply_object(JSCContext* context, const CommandResult& result, size_t max_bytes) {
    bool ok = static_cast<bool>(result);
    std::string json, too_large;
    const std::string* text = nullptr;
    if (!ok) text = &result.error();
    else if (result.value().is_string()) text = &result.value().get_ref<const std::string&>();
    else json = result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const size_t size = text ? text->size() : json.size();
    // With max_bytes 100, a 150-byte text becomes {error: "...(150 bytes, at most 100)"}.
    if (size > max_bytes) {
        // Past JavaScriptCore's string limit the app would abort.
        too_large = "The result is too large to pass to the page (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(max_bytes) + ")";
        text = &too_large;
        ok = false;
    }
    JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* field = text ? text_value(context, *text) : jsc_value_new_from_json(context, json.c_str());
    jsc_value_object_set_property(object, ok ? "value" : "error", field);
    g_object_unref(field);
    return object;
}

namespace {

// Safe to call from any thread: the conversion to JS and the reply happen on the main thread.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, CommandResult result) {
    auto* pending = new PendingReply{reply, context, std::move(result)};
    // Replies are delivered on the main thread, in the order they are posted.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<PendingReply*>(data);
            JSCValue* value = reply_object(p->context, p->result, kMaxReplyBytes);
            webkit_script_message_reply_return_value(p->reply, value);
            g_object_unref(value);
            return G_SOURCE_REMOVE;
        },
        pending,
        [](gpointer data) {
            auto* p = static_cast<PendingReply*>(data);
            // Decided before the result is freed, because the size is read from it.
            const bool large = p->result && p->result.value().is_string() &&
                               p->result.value().get_ref<const std::string&>().size() > kLargeReplyBytes;
            webkit_script_message_reply_unref(p->reply);
            g_object_unref(p->context);
            delete p;
            // The heap keeps a freed whole log for later; hand it back now.
            if (large) ::malloc_trim(0);
        });
}

// Answers every message, with an error when the view is not on the allowed origin or the text does
// not parse. The reply and the context are referenced here, because the dispatcher may answer
// later and on another thread. A non-string message is parsed as "".
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* bridge = static_cast<Bridge*>(data);
    const gchar* uri = webkit_web_view_get_uri(bridge->view);
    if (!uri || !is_same_origin(uri, bridge->origin)) {
        webkit_script_message_reply_return_error_message(reply, "invoke is not allowed from this origin");
        return TRUE;
    }
    if (!bridge->connected) {
        bridge->connected = true;
        log::debug("Page connected to the invoke channel");
    }
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    auto message = parse_invoke_message(text ? text : "");
    g_free(text);
    if (!message) {
        send_reply(reply, context, Error{message.error()});
        return TRUE;
    }
    bridge->dispatcher->dispatch(message->command, std::move(message->args), [reply, context](CommandResult result) {
        send_reply(reply, context, std::move(result));
    });
    return TRUE;
}

}  // namespace

// Registers the handler, then injects three scripts into the top frame at document start: the
// channel script in its own world, and the bridge and notification routing scripts in the page's
// world.
void install_invoke_bridge(WebKitUserContentManager* manager, WebKitWebView* view, Dispatcher& dispatcher,
                           std::string allowed_origin) {
    auto* bridge = new Bridge{view, &dispatcher, std::move(allowed_origin)};  // lives as long as the view
    // The ::morvo detail limits this handler to the channel registered with that name just below.
    g_signal_connect(manager, "script-message-with-reply-received::morvo", G_CALLBACK(on_message), bridge);
    // The channel lives in a script world of its own: page scripts cannot post
    // to it directly, only through the bridge, whose every call is answered.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "morvo", kChannelWorld);
    const struct {
        const char* source;
        const char* world;  // nullptr: the page's own
    } scripts[] = {{kInvokeChannelScript, kChannelWorld}, {kInvokeBridgeScript, nullptr},
                   {kNotificationRoutingScript, nullptr}};
    for (const auto& [source, world] : scripts) {
        WebKitUserScript* script =
            world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr,
                                                     nullptr)
                  : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
}

}  // namespace morvo
