/*
 * CommandArgs keeps the command name and a reference to the argument JSON, so that JSON must
 * outlive it. Each accessor looks up one key, checks the JSON type, and returns either the value
 * or an error built by error(). The error's reason names the value found, through
 * describe_unexpected. A missing key, or args that are not an object, gives the missing-key text
 * for required keys, while optional_u8 treats both as none.
 */
#include "host/command_args.h"

#include <cmath>
#include <cstdio>

namespace morvo {

namespace {

// A whole finite number below 1e16 in magnitude keeps one decimal, so 5.0 reads "5.0" and not "5".
// Any other number, such as 2.5, uses the JSON library's own text.
std::string float_text(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", d);
        return buf;
    }
    return nlohmann::json(d).dump();
}

}  // namespace

std::string describe_unexpected(const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
        case T::null: return "null";
        case T::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case T::number_integer:
        // Signed and unsigned integers share one wording; dump prints the number, e.g. "integer
        // `300`".
        case T::number_unsigned: return "integer `" + value.dump() + "`";
        case T::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
        // dump keeps the quotes and escapes, so "abc" is named as string "abc" with its quotes.
        case T::string: return "string " + value.dump();
        case T::array: return "sequence";
        case T::object: return "map";
        default: return "value";
    }
}

CommandArgs::CommandArgs(std::string command, const nlohmann::json& args)
    : command_(std::move(command)), args_(args) {}

Error CommandArgs::error(const std::string& name, const std::string& reason) const {
    return Error{"invalid args `" + name + "` for command `" + command_ + "`: " + reason};
}

Result<std::string> CommandArgs::string(const std::string& name) const {
    if (!args_.is_object() || !args_.contains(name))
        return error(name, "command " + command_ + " missing required key " + name);
    const auto& v = args_.at(name);
    if (!v.is_string()) return error(name, "invalid type: " + describe_unexpected(v) + ", expected a string");
    return v.get<std::string>();
}

Result<std::string> CommandArgs::string_without_nul(const std::string& name) const {
    // Missing and wrong-type errors from string() pass through unchanged; only a good string is
    // scanned for NUL.
    auto text = string(name);
    if (text && text->find('\0') != std::string::npos)
        return error(name, "invalid value: " + describe_unexpected(args_.at(name)) +
                               ", expected a string without NUL characters");
    return text;
}

Result<int64_t> CommandArgs::integer(const std::string& name) const {
    if (!args_.is_object() || !args_.contains(name))
        return error(name, "command " + command_ + " missing required key " + name);
    const auto& v = args_.at(name);
    // An unsigned value above INT64_MAX, e.g. 2^63, falls through to the error instead of wrapping
    // negative.
    if (v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() <= INT64_MAX)) return v.get<int64_t>();
    // A float is taken only when it is whole and below 9e15 in magnitude: 3.0 gives 3, while 3.5
    // gives "floating point `3.5`".
    if (v.is_number_float() && std::isfinite(v.get<double>()) && v.get<double>() == std::floor(v.get<double>()) &&
        std::fabs(v.get<double>()) < 9e15)
        return static_cast<int64_t>(v.get<double>());
    return error(name, "invalid type: " + describe_unexpected(v) + ", expected i64");
}

Result<std::optional<uint8_t>> CommandArgs::optional_u8(const std::string& name) const {
    // A missing key is not an error here: absent and null both give an empty optional.
    if (!args_.is_object() || !args_.contains(name)) return std::optional<uint8_t>{};
    const auto& v = args_.at(name);
    if (v.is_null()) return std::optional<uint8_t>{};
    if (v.is_number_unsigned() || v.is_number_integer()) {
        // Negative integers and values above 255 are refused with the value in the text, e.g. 300
        // gives "integer `300`, expected u8".
        if (v.is_number_integer() && v.get<int64_t>() < 0)
            return error(name, "invalid value: " + describe_unexpected(v) + ", expected u8");
        if (v.get<uint64_t>() > 255)
            return error(name, "invalid value: " + describe_unexpected(v) + ", expected u8");
        return std::optional<uint8_t>{static_cast<uint8_t>(v.get<uint64_t>())};
    }
    // Floats are refused, even whole ones such as 3.0, unlike in integer().
    return error(name, "invalid type: " + describe_unexpected(v) + ", expected u8");
}

}  // namespace morvo
