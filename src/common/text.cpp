/*
 * Formats errno values, checks and repairs UTF-8, and renders paths and local times as text. One
 * UTF-8 decoder, utf8_sequence_length, drives validation, the control and bidi screen, lossy
 * repair and path quoting, so all four agree on which bytes form a valid sequence.
 */
#include "common/text.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace morvo {

std::string os_error_text(int errnum) {
    char buf[256];
    // GNU strerror_r returns the message pointer, which may not be buf.
    const char* msg = strerror_r(errnum, buf, sizeof buf);
    return std::string(msg) + " (os error " + std::to_string(errnum) + ")";
}

std::string os_error_text(const std::error_code& ec) {
    // On POSIX both categories carry errno values, so they get the errno form with its number;
    // other categories fall back to their own message, with no number.
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return os_error_text(ec.value());
    return ec.message();
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when invalid.
size_t utf8_sequence_length(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    size_t len;
    // lo and hi bound only the first continuation byte: 0xE0 needs at least 0xA0 and 0xF0 at least
    // 0x90 to reject overlong forms, 0xED stops at 0x9F to exclude surrogates, and 0xF4 stops at
    // 0x8F to stay at or below U+10FFFF; lead bytes 0xC0, 0xC1 and above 0xF4 are rejected
    // outright.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
    }
    return len;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = utf8_sequence_length(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool reads_as_stored(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_length(text, i);
        if (n == 0) return false;
        char32_t c = n == 1 ? static_cast<unsigned char>(text[i])
                            : static_cast<unsigned char>(text[i]) & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                          (c >= 0x2066 && c <= 0x2069);
        if (control || bidi) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = utf8_sequence_length(bytes, i);
        if (n == 0) {
            // Each invalid byte is replaced on its own and the scan resumes at the next byte, so a
            // bad two-byte run yields two replacement characters.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string quoted_path(const std::filesystem::path& path) {
    const std::string& s = path.native();
    std::string out = "\"";
    char buf[16];
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8_sequence_length(s, i);
        if (n == 0) {
            // A byte outside any valid sequence appears as \xNN, so a lone 0xFF becomes \xFF.
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(s[i]));
            out += buf;
            ++i;
            continue;
        }
        const char c = s[i];
        if (n == 1) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                        std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                        out += buf;
                    } else {
                        out += c;
                    }
            }
        } else {
            out.append(s, i, n);
        }
        i += n;
    }
    out += '"';
    return out;
}

std::string local_timestamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string local_timestamp_now() { return local_timestamp(std::time(nullptr)); }

}  // namespace morvo
