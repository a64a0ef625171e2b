#pragma once
// Reading one message of the invoke channel: {"command": name, "args": {...}}.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace morvo {

struct InvokeMessage {
    std::string command;
    nlohmann::json args;
};

// Arrays and objects nested deeper than this are refused before parsing:
// copying such a value recurses once per level. Command arguments need a few.
inline constexpr int kMaxInvokeNesting = 64;

// The message, or "malformed invoke message", or the nesting error.
Result<InvokeMessage> parse_invoke_message(std::string_view text);

}  // namespace morvo
