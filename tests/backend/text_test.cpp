/*
 * Checks the text helpers: path quoting with escapes, the wording of OS errors, UTF-8 validation
 * and lossy repair, and the shape of local timestamps.
 */
#include <gtest/gtest.h>

#include "common/text.h"

namespace morvo {

TEST(QuotedPath, EscapesQuotesBackslashesControlsAndNonUtf8) {
    struct Case {
        std::string raw, expected;
    };
    const Case cases[] = {
        {"/home/a b/Morvo", "\"/home/a b/Morvo\""},
        {"/x\"y\\z", "\"/x\\\"y\\\\z\""},
        {"/tab\there\nline", "\"/tab\\there\\nline\""},
        {std::string("/bell\x07"), "\"/bell\\u{7}\""},
        {"/caf\xC3\xA9", "\"/caf\xC3\xA9\""},
        {"/bad\xFF", "\"/bad\\xFF\""},
    };
    // The raw input is printed on failure so that the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(quoted_path(c.raw), c.expected) << c.raw;
}

TEST(OsErrorText, NamesTheErrorAndItsNumber) {
    EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
}

TEST(Utf8, ValidatesAndReplacesInvalidBytes) {
    EXPECT_TRUE(is_valid_utf8("plain \xE2\x9C\x93"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_EQ(utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(LocalTimestamp, HasTheNineteenCharacterLayout) {
    const std::string t = local_timestamp_now();
    // The value depends on the clock, so only the length and separator positions are checked: '-'
    // at 4, a space at 10, ':' at 13.
    ASSERT_EQ(t.size(), 19u);
    EXPECT_EQ(t[4], '-');
    EXPECT_EQ(t[10], ' ');
    EXPECT_EQ(t[13], ':');
}

}  // namespace morvo
