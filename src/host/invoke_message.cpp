/*
 * Measures the bracket depth by a plain scan of the text before any parsing. It then parses
 * without exceptions and takes out the command name and its arguments.
 */
#include "host/invoke_message.h"

namespace morvo {

namespace {

// The deepest nesting of arrays and objects in JSON text, brackets inside
// strings not counted; stops counting once past limit.
int nesting_depth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            // A backslash inside a string swallows the next character, so \" does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // deepest follows each new maximum; with limit 64 the 65th open level returns 65 at
            // once, and the rest of the text is not scanned.
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<InvokeMessage> parse_invoke_message(std::string_view text) {
    if (nesting_depth(text, kMaxInvokeNesting) > kMaxInvokeNesting)
        return Error{"invoke message nested deeper than " + std::to_string(kMaxInvokeNesting) + " levels"};
    // With exceptions off, bad text yields a discarded value; that value is not an object, so it
    // gets the malformed error.
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("command") || !message["command"].is_string())
        return Error{"malformed invoke message"};
    // args defaults to an empty object; a present args of any type, even null or an array, is kept
    // as it is.
    InvokeMessage parsed{message["command"].get<std::string>(), nlohmann::json::object()};
    if (auto args = message.find("args"); args != message.end()) parsed.args = std::move(*args);
    return parsed;
}

}  // namespace morvo
