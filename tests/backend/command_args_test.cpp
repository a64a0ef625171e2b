/*
 * Checks how CommandArgs turns one key of a command's JSON arguments into a typed value or an
 * error. Every error starts with the key and the command name, followed by the decoder's own
 * wording, so each case pins both the decoded value and the exact message.
 */
#include <gtest/gtest.h>

#include "host/command_args.h"

namespace morvo {

using nlohmann::json;

TEST(CommandArgs, VolumeDecoding) {
    // One row per argument text: the value expected when decoding succeeds, or the expected error
    // tail when error is non-null.
    struct Case {
        const char* args;
        std::optional<uint8_t> value;
        const char* error;
    };
    const Case cases[] = {
        {R"({})", std::nullopt, nullptr},
        {R"({"volume": null})", std::nullopt, nullptr},
        {R"({"volume": 0})", uint8_t{0}, nullptr},
        {R"({"volume": 255})", uint8_t{255}, nullptr},
        {R"({"volume": 300})", std::nullopt, "invalid value: integer `300`, expected u8"},
        {R"({"volume": -5})", std::nullopt, "invalid value: integer `-5`, expected u8"},
        {R"({"volume": 7.5})", std::nullopt, "invalid type: floating point `7.5`, expected u8"},
        {R"({"volume": "80"})", std::nullopt, "invalid type: string \"80\", expected u8"},
        {R"({"volume": true})", std::nullopt, "invalid type: boolean `true`, expected u8"},
    };
    for (const auto& c : cases) {
        const json args = json::parse(c.args);
        // The result is tested for truth and then either dereferenced or asked for error(), so it
        // holds either an optional byte or a message.
        const auto r = CommandArgs("start_detector", args).optional_u8("volume");
        if (c.error) {
            ASSERT_FALSE(r) << c.args;
            EXPECT_EQ(r.error(), std::string("invalid args `volume` for command `start_detector`: ") + c.error);
        } else {
            ASSERT_TRUE(r) << c.args << " " << r.error();
            EXPECT_EQ(*r, c.value) << c.args;
        }
    }
}

TEST(CommandArgs, StringDecoding) {
    // Each key holds a different JSON kind, so one object covers every non-string type. Null is a
    // type error here, unlike with optional_u8, while a missing key gets the required-key message
    // instead.
    const json args = json::parse(R"({"alert": 5, "name": "x", "list": [], "map": {}, "nil": null})");
    CommandArgs a("start_detector", args);
    EXPECT_EQ(a.string("name").value(), "x");
    EXPECT_EQ(a.string("alert").error(),
              "invalid args `alert` for command `start_detector`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(a.string("list").error(),
              "invalid args `list` for command `start_detector`: invalid type: sequence, expected a string");
    EXPECT_EQ(a.string("map").error(),
              "invalid args `map` for command `start_detector`: invalid type: map, expected a string");
    EXPECT_EQ(a.string("nil").error(),
              "invalid args `nil` for command `start_detector`: invalid type: null, expected a string");
    EXPECT_EQ(a.string("missing").error(),
              "invalid args `missing` for command `start_detector`: command start_detector missing required key missing");
}

}  // namespace morvo
