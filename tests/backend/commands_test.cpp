#include <gtest/gtest.h>

#include "fake_window.h"
#include "app/commands.h"
#include "test_home.h"

namespace morvo {

using nlohmann::json;

class Commands : public testing::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        add_app_commands(table_, detector_, window_);
    }
    CommandResult call(const std::string& name, const json& args) {
        const Command* c = table_.find(name);
        if (!c) return Error{unknown_command_text(name)};
        return c->handler(args);
    }

    PythonProcess state_;
    DetectorSupervisor detector_{state_, DetectorLocations{}};
    testing::FakeWindow window_;
    CommandTable table_;
};

TEST_F(Commands, ArgumentErrorsComeFirstAndRunNothing) {
    EXPECT_EQ(call("start_detector", json::object()).error(),
              "invalid args `alert` for command `start_detector`: command start_detector missing required key alert");
    EXPECT_EQ(call("start_detector", {{"alert", "beep-warning.mp3"}, {"volume", 300}}).error(),
              "invalid args `volume` for command `start_detector`: invalid value: integer `300`, expected u8");
    EXPECT_EQ(call("start_detector", {{"alert", "beep-warning.mp3"}, {"volume", 7.5}}).error(),
              "invalid args `volume` for command `start_detector`: invalid type: floating point `7.5`, expected u8");
    EXPECT_EQ(call("save_reflections_export", {{"filename", "a.html"}}).error(),
              "invalid args `contents` for command `save_reflections_export`: command save_reflections_export "
              "missing required key contents");
    EXPECT_EQ(log_text().find("Starting detector"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop"));
}

TEST_F(Commands, ValuesAreJson) {
    EXPECT_EQ(call("get_detector_last_error", json::object()).value(), json(nullptr));
    EXPECT_EQ(call("get_detector_status", {{"ignored", 1}}).value(), json(false));
    EXPECT_EQ(call("get_detector_logs", json::object()).value(), json::array());
    EXPECT_EQ(call("greet", {{"name", "Ada"}}).value().get<std::string>().rfind("Hello, Ada", 0), 0u);
    EXPECT_EQ(call("focus_window", json::object()).value(), json(nullptr));
    EXPECT_EQ(call("save_reflections_export", {{"filename", "x.html"}, {"contents", "<p>"}}).value(),
              json((home_ / "Desktop" / "x.html").native()));
    EXPECT_EQ(call("stop_detector", json::object()).error(), "No detector process is running");
    EXPECT_EQ(call("no_such_command", json::object()).error(), "command no_such_command not found");
}

TEST_F(Commands, EveryCommandOfTheTableIsThere) {
    for (const char* name : {"start_detector", "stop_detector", "get_detector_status", "get_detector_ready",
                             "get_detector_logs", "get_detector_last_error", "read_log_file", "clear_log_file",
                             "get_log_file_path_cmd", "read_backend_log_file", "clear_backend_log_file",
                             "get_backend_log_file_path_cmd", "save_reflections_export", "focus_window", "greet"})
        EXPECT_NE(table_.find(name), nullptr) << name;
    EXPECT_EQ(table_.find("focus_window")->run_on, RunOn::Background);
    EXPECT_EQ(table_.find("start_detector")->run_on, RunOn::CommandThread);
}

}  // namespace morvo
