#pragma once
// Decoding command arguments from a JSON object, with the error texts a
// caller sees for a missing key or a value of the wrong type.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace morvo {

class CommandArgs {
public:
    CommandArgs(std::string command, const nlohmann::json& args);

    Result<std::string> string(const std::string& name) const;
    // A string that becomes a command-line word, a path or a file name: a NUL
    // would cut it short there, so it is refused.
    Result<std::string> string_without_nul(const std::string& name) const;
    // A whole number (a floating point without a fraction counts: JavaScript
    // has no other kind).
    Result<int64_t> integer(const std::string& name) const;
    // null or absent is none; otherwise an integer 0..255.
    Result<std::optional<uint8_t>> optional_u8(const std::string& name) const;

private:
    Error error(const std::string& name, const std::string& reason) const;

    std::string command_;
    const nlohmann::json& args_;
};

// How a JSON value is named in a type mismatch: "integer `5`", "map", ...
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace morvo
