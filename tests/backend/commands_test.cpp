/*
 * Drives the command table from build_command_table by calling handlers by name. The fixture
 * supplies a real detector supervisor with no detector to run, a file-backed detection pause under
 * the temporary home, and one plug-in object that records calls. The tests cover argument decoding
 * that fails before any side effect, the JSON shape of results, and the thread or lane each
 * command is given. They also cover the pause and watch-state commands with their change notices,
 * the learned-pose file kept beside detection marks, and the plug-in commands.
 */
#include <gtest/gtest.h>

#include "fake_window.h"
#include "app/commands.h"
#include "test_home.h"

namespace morvo {

using nlohmann::json;

// Stand-ins for the plug-ins, recording what they were asked.
struct FakePlugins : AutostartPlugin, NotificationPlugin, OpenerPlugin {
    // Read by is_enabled. Only disable writes it, and enable always fails, so it stays false
    // throughout these tests.
    bool enabled = false;
    // Options of each notify call, in order; the notify test expects a non-object options argument
    // to arrive here as an empty object.
    std::vector<nlohmann::json> notified;
    // Ids given to close; the test expects an id of -1 never to reach this list.
    std::vector<uint32_t> closed;
    std::vector<std::string> opened;

    Result<bool> is_enabled() override { return enabled; }
    // Always fails with a fixed text, so a test can see a plug-in error returned unchanged as the
    // command's error.
    Status enable() override { return Error{"Read-only file system (os error 30)"}; }
    Status disable() override {
        enabled = false;
        return success();
    }
    bool is_permission_granted() override { return true; }
    std::string request_permission() override { return "granted"; }
    Result<uint32_t> notify(const nlohmann::json& options) override {
        notified.push_back(options);
        // A fixed id, which the close test then sends back.
        return 7u;
    }
    void close(uint32_t id) override { closed.push_back(id); }
    Status open_url(const std::string& url) override {
        opened.push_back(url);
        return success();
    }
};

// Holds every object the command table refers to. Plain members are declared so that each is built
// before those that take it: detector_ takes state_, and the table takes detector_, controls_,
// window_ and plugins_.
class Commands : public testing::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Emplaced only after the base SetUp has made root_, because the pause keeps its file
        // there. Its start callback records the alert instead of starting anything, and its stop
        // callback does nothing.
        pause_.emplace(root_ / "morvo_pause.json",
                       [this](const DetectorSettings& s) -> Result<std::string> {
                           pause_starts_.push_back(s.alert);
                           return std::string("started");
                       },
                       [] {});
        // Must follow the pause's emplace, since the controls take the emplaced pause along with
        // the camera wait and the screen-lock step-aside.
        controls_.emplace(detector_, *pause_, wait_, lock_);
        // The same plugins_ object fills the autostart, notification and opener slots; the last
        // two slots are left value-initialised.
        table_ = build_command_table({detector_, *controls_, window_, plugins_, plugins_, plugins_, {}, {}});
    }
    // Looks the name up and runs the handler directly on the test thread whatever its run_on. An
    // unknown name yields unknown_command_text's message as the error, as the last check of
    // ValuesAreJson shows.
    CommandResult call(const std::string& name, const json& args) {
        const Command* c = table_.find(name);
        if (!c) return Error{unknown_command_text(name)};
        return c->handler(args);
    }

    PythonProcess state_;
    DetectorSupervisor detector_{state_, DetectorLocations{}};
    std::vector<std::string> pause_starts_;
    std::optional<DetectionPause> pause_;
    std::optional<WatchControls> controls_;
    // Every start through the camera wait fails, so no test can begin detection this way.
    CameraWait wait_{[](const DetectorSettings&) -> Result<std::string> { return Error{"no camera here"}; }};
    // The screen-lock step-aside's callbacks return no saved settings, do nothing, and report a
    // start as successful.
    ScreenLockStepAside lock_{{[] { return std::optional<DetectorSettings>{}; }, [] {},
                               [](const DetectorSettings&) -> Result<std::string> { return std::string("started"); }}};
    testing::FakeWindow window_;
    FakePlugins plugins_;
    CommandTable table_;
};

// Each malformed call must fail while its arguments are decoded, before its handler acts. The
// checks at the end confirm that no URL was opened, no start was logged and no Desktop folder was
// made under home.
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
    // A NUL would cut a command-line word, path or file name short.
    const std::string nul("a\0b", 3);
    const std::string refused = "invalid value: string \"a\\u0000b\", expected a string without NUL characters";
    EXPECT_EQ(call("start_detector", {{"alert", nul}}).error(),
              "invalid args `alert` for command `start_detector`: " + refused);
    EXPECT_EQ(call("save_reflections_export", {{"filename", nul}, {"contents", "x"}}).error(),
              "invalid args `filename` for command `save_reflections_export`: " + refused);
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", nul}}).error(),
              "invalid args `url` for command `plugin:opener|open_url`: " + refused);
    EXPECT_TRUE(plugins_.opened.empty());
    EXPECT_EQ(log_text().find("Starting detector"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop"));
}

// Handlers with no value give null. The status is false with no detector, the logs are an empty
// array, an export answers with the path it wrote under the home's Desktop folder, and extra keys
// are ignored.
TEST_F(Commands, ValuesAreJson) {
    EXPECT_EQ(call("get_detector_last_error", json::object()).value(), json(nullptr));
    EXPECT_EQ(call("get_detector_status", {{"ignored", 1}}).value(), json(false));
    EXPECT_EQ(call("get_detector_logs", json::object()).value(), json::array());
    // rfind at position 0 only checks that the greeting begins with this text.
    EXPECT_EQ(call("greet", {{"name", "Ada"}}).value().get<std::string>().rfind("Hello, Ada", 0), 0u);
    EXPECT_EQ(call("focus_window", json::object()).value(), json(nullptr));
    EXPECT_EQ(call("save_reflections_export", {{"filename", "x.html"}, {"contents", "<p>"}}).value(),
              json((home_ / "Desktop" / "x.html").native()));
    EXPECT_EQ(call("stop_detector", json::object()).error(), "No detector process is running");
    EXPECT_EQ(call("no_such_command", json::object()).error(), "command no_such_command not found");
}

// The list only checks presence; run_on is pinned for one command that runs in the background and
// one that runs on the command thread.
TEST_F(Commands, EveryCommandOfTheTableIsThere) {
    for (const char* name : {"start_detector", "stop_detector", "get_detector_status", "get_detector_ready",
                             "get_detector_logs", "get_detector_last_error", "read_log_file", "clear_log_file",
                             "get_log_file_path_cmd", "read_backend_log_file", "clear_backend_log_file",
                             "get_backend_log_file_path_cmd", "save_reflections_export", "focus_window", "greet",
                             "check_camera", "read_journal", "save_journal", "set_aside_journal", "pause_detection",
                             "resume_detection", "get_watch_state", "cancel_pause", "stop_waiting",
                             "list_cameras", "save_weekly_report"})
        EXPECT_NE(table_.find(name), nullptr) << name;
    EXPECT_EQ(table_.find("focus_window")->run_on, RunOn::Background);
    EXPECT_EQ(table_.find("start_detector")->run_on, RunOn::CommandThread);
}

TEST_F(Commands, APauseTakesItsEndAndSettingsAndAStartByHandEndsIt) {
    // One hour from now in Unix milliseconds, the unit the until argument is given in.
    const auto soon = std::chrono::duration_cast<std::chrono::milliseconds>(
                          (std::chrono::system_clock::now() + std::chrono::hours(1)).time_since_epoch())
                          .count();
    EXPECT_EQ(call("pause_detection", {{"alert", "silent"}}).error(),
              "invalid args `until` for command `pause_detection`: command pause_detection missing required key until");
    EXPECT_EQ(call("pause_detection", {{"until", "later"}, {"alert", "silent"}}).error(),
              "invalid args `until` for command `pause_detection`: invalid type: string \"later\", expected i64");
    // 1000 ms after the epoch decodes fine but lies in the past, so the handler refuses it with
    // its own message rather than an args error.
    EXPECT_EQ(call("pause_detection", {{"until", 1000}, {"alert", "silent"}}).error(),
              "The pause must end in the future");
    // The watch state is always an object with these three keys; until is null when no pause is
    // set.
    EXPECT_EQ(call("get_watch_state", json::object()).value(), (json{{"until", nullptr}, {"waiting", false}, {"locked", false}}));

    // JavaScript's Date.now() + n arrives as a number; a whole float counts too.
    EXPECT_EQ(call("pause_detection", {{"until", static_cast<double>(soon)}, {"alert", "silent"}}).value(),
              (json{{"until", soon}, {"waiting", false}, {"locked", false}}));
    // The value echoed by pause_detection is what get_watch_state reports afterwards.
    EXPECT_EQ(call("get_watch_state", json::object()).value(), (json{{"until", soon}, {"waiting", false}, {"locked", false}}));
    // The page's settings go in and the same state comes back.
    EXPECT_EQ(call("remember_detector_settings", {{"alert", "silent"}}).value(),
              (json{{"until", soon}, {"waiting", false}, {"locked", false}}));
    // The accepted pause is written to the file the fixture gave DetectionPause.
    EXPECT_TRUE(std::filesystem::exists(root_ / "morvo_pause.json"));
    (void)call("start_detector", {{"alert", "silent"}});  // no detector here: only the pause's end matters
    // The start fails for lack of a detector, yet it still ends the pause and removes its file, so
    // the resume that follows finds nothing to resume.
    EXPECT_EQ(call("get_watch_state", json::object()).value(), (json{{"until", nullptr}, {"waiting", false}, {"locked", false}}));
    EXPECT_FALSE(std::filesystem::exists(root_ / "morvo_pause.json"));
    EXPECT_EQ(call("resume_detection", json::object()).error(), "Detection is not paused");
    // The pause ended without its own restart: the fixture's recorded start callback never ran.
    EXPECT_TRUE(pause_starts_.empty());
}

TEST_F(Commands, EveryChoiceMadeThroughTheControlsIsTold) {
    // The tray follows the state by this word alone while detection is stopped.
    int told = 0;
    // Counts change notices; each choice below must raise the count by exactly one, whether the
    // call succeeds or fails.
    controls_->on_change([&told] { ++told; });
    const auto soon = std::chrono::duration_cast<std::chrono::milliseconds>(
                          (std::chrono::system_clock::now() + std::chrono::hours(1)).time_since_epoch())
                          .count();
    // The order matters. cancel_pause ends the pause just made, so several later calls have
    // nothing to act on and fail, and they must still be told.
    const std::pair<const char*, json> choices[] = {
        {"pause_detection", {{"until", soon}, {"alert", "silent"}}},
        {"cancel_pause", json::object()},
        {"start_detector", {{"alert", "silent"}}},  // fails here (no detector), and is told all the same
        {"stop_detector", json::object()},
        {"resume_detection", json::object()},
        {"stop_waiting", json::object()},
    };
    for (const auto& [name, args] : choices) {
        const int before = told;
        (void)call(name, args);
        EXPECT_EQ(told, before + 1) << name;
    }
    const int before = told;
    (void)call("get_watch_state", json::object());
    (void)call("get_detector_status", json::object());
    EXPECT_EQ(told, before);  // questions change nothing
}

TEST_F(Commands, FilesAndSettingsKeepTheirOrderAwayFromTheDetectorsCommands) {
    // The detector's commands share the command thread; a long read of a log
    // must not hold up a stop, and calls for one file or setting keep their order.
    const auto lane_of = [&](const char* name) {
        const Command* c = table_.find(name);
        // Commands on the command thread are reported under that name; any other command is
        // reported by its lane string, which groups calls that must keep their order.
        return c->run_on == RunOn::CommandThread ? std::string("command thread") : c->lane;
    };
    for (const char* name : {"start_detector", "stop_detector", "get_detector_status", "get_detector_ready"})
        EXPECT_EQ(lane_of(name), "command thread") << name;
    for (const auto& group : std::vector<std::vector<const char*>>{
             {"read_log_file", "clear_log_file", "get_log_file_stamp", "read_backend_log_file", "clear_backend_log_file"},
             {"read_journal", "save_journal", "set_aside_journal"},
             {"read_detection_marks", "set_detection_mark", "read_not_biting_poses", "forget_not_biting_poses"},
             {"plugin:autostart|is_enabled", "plugin:autostart|enable", "plugin:autostart|disable"}}) {
        // A group's lane must be a real lane, neither the command thread nor empty, and every
        // member of the group must share it.
        EXPECT_NE(lane_of(group[0]), "command thread") << group[0];
        EXPECT_NE(lane_of(group[0]), "") << group[0];
        for (const char* name : group) EXPECT_EQ(lane_of(name), lane_of(group[0])) << name;
    }
}

TEST_F(Commands, AMarkTeachesItsRecordedPoseAndForgettingKeepsTheMarks) {
    // Each pose line is a detection timestamp followed by a 20-character body. Marking a detection
    // copies its line from the detection pose log into the learned file.
    const std::string pose_a = "2025-03-14 09:26:53 " + std::string(20, '1'),
                      pose_b = "2025-03-14 14:02:11 " + std::string(20, '2');
    testing::write_text(app_dir() / "morvo_detection_poses.log", pose_a + "\n" + pose_b + "\n");
    const auto learned = [&] { return testing::read_text(app_dir() / "morvo_not_biting_poses.log"); };
    const auto mark = [&](const char* at, bool marked) {
        return call("set_detection_mark", {{"timestamp", at}, {"marked", marked}});
    };

    ASSERT_TRUE(mark("2025-03-14 14:02:11", true));
    ASSERT_TRUE(mark("2025-03-14 14:02:11", true));  // twice is once
    ASSERT_TRUE(mark("2025-03-14 09:26:53", true));
    // The learned file keeps the order of marking, so pose_b comes before pose_a, and the repeated
    // mark added no second line.
    EXPECT_EQ(learned(), pose_b + "\n" + pose_a + "\n");
    EXPECT_EQ(call("read_not_biting_poses", json::object()).value(), json(2));

    // A detection without a recorded pose (an older one) is marked all the same.
    EXPECT_EQ(mark("2024-01-01 08:00:00", true).value().size(), 3u);
    EXPECT_NE(log_text().find("[INFO] No pose was recorded for the detection at 2024-01-01 08:00:00: nothing to learn"),
              std::string::npos);

    // Taking a mark back removes its pose from the learned file.
    ASSERT_TRUE(mark("2025-03-14 14:02:11", false));
    EXPECT_EQ(learned(), pose_a + "\n");
    ASSERT_TRUE(mark("2020-01-01 00:00:00", false));  // never marked: nothing changes
    EXPECT_EQ(learned(), pose_a + "\n");

    // Forgetting removes the learned file, while the marks and the detection pose log stay as they
    // were.
    EXPECT_EQ(call("forget_not_biting_poses", json::object()).value(), json(nullptr));
    EXPECT_FALSE(std::filesystem::exists(app_dir() / "morvo_not_biting_poses.log"));
    EXPECT_EQ(call("read_not_biting_poses", json::object()).value(), json(0));
    EXPECT_EQ(call("read_detection_marks", json::object()).value(),
              (json{"2024-01-01 08:00:00", "2025-03-14 09:26:53"}));
    EXPECT_EQ(testing::read_text(app_dir() / "morvo_detection_poses.log"), pose_a + "\n" + pose_b + "\n");
    EXPECT_EQ(call("forget_not_biting_poses", json::object()).value(), json(nullptr));  // nothing to forget

    // Clearing the detection log takes the poses recorded at its detections too.
    ASSERT_TRUE(mark("2025-03-14 14:02:11", true));
    ASSERT_TRUE(call("clear_log_file", json::object()));
    EXPECT_FALSE(std::filesystem::exists(app_dir() / "morvo_detection_poses.log"));
    // The copy of pose_b learned before the clear stays in the learned file, although its source
    // log is gone.
    EXPECT_EQ(learned(), pose_b + "\n");
}

TEST_F(Commands, TheLearnedSetKeepsTheNewestThousandPoses) {
    std::string set;
    // 1000 old lines, old0 to old999, fill the learned set to its limit before one more pose is
    // marked.
    for (int i = 0; i < 1000; ++i) set += "2025-01-01 00:00:00 old" + std::to_string(i) + "\n";
    testing::write_text(app_dir() / "morvo_not_biting_poses.log", set);
    const std::string pose = "2025-03-14 09:26:53 " + std::string(20, '1');
    testing::write_text(app_dir() / "morvo_detection_poses.log", pose + "\n");
    ASSERT_TRUE(call("set_detection_mark", {{"timestamp", "2025-03-14 09:26:53"}, {"marked", true}}));
    const std::string learned = testing::read_text(app_dir() / "morvo_not_biting_poses.log");
    // Adding one pose drops the oldest line, old0, so the file now starts at old1, ends with the
    // new pose and still counts 1000.
    EXPECT_EQ(learned.substr(0, learned.find('\n')), "2025-01-01 00:00:00 old1");
    EXPECT_EQ(learned.substr(learned.size() - pose.size() - 1), pose + "\n");
    EXPECT_EQ(call("read_not_biting_poses", json::object()).value(), json(1000));
    EXPECT_NE(log_text().find("[INFO] Forgot the 1 oldest learned pose(s) to keep the newest 1000"), std::string::npos);
}

TEST_F(Commands, PluginOperationsReachThePluginsInTheBackground) {
    for (const char* name : {"plugin:autostart|is_enabled", "plugin:autostart|enable", "plugin:autostart|disable",
                             "plugin:notification|is_permission_granted", "plugin:notification|request_permission",
                             "plugin:notification|notify", "plugin:notification|close", "plugin:opener|open_url"}) {
        ASSERT_NE(table_.find(name), nullptr) << name;
        EXPECT_EQ(table_.find(name)->run_on, RunOn::Background) << name;
    }
    // False because enabled is never set in this test.
    EXPECT_EQ(call("plugin:autostart|is_enabled", json::object()).value(), json(false));
    EXPECT_EQ(call("plugin:autostart|enable", json::object()).error(), "Read-only file system (os error 30)");
    EXPECT_EQ(call("plugin:notification|request_permission", json::object()).value(), json("granted"));
    EXPECT_EQ(call("plugin:notification|notify", {{"options", {{"title", "Morvo"}}}}).value(), json(7));
    // A non-object options value is not an error: the plug-in receives an empty object, as the
    // next check shows.
    EXPECT_EQ(call("plugin:notification|notify", {{"options", "not an object"}}).value(), json(7));
    EXPECT_EQ(plugins_.notified, (std::vector<json>{{{"title", "Morvo"}}, json::object()}));
    call("plugin:notification|close", json::parse(R"({"id": 7})"));
    // An id of -1 does not fit a uint32_t. The result is not checked, and only the id 7 reaches
    // the plug-in's close.
    call("plugin:notification|close", {{"id", -1}});
    EXPECT_EQ(plugins_.closed, std::vector<uint32_t>{7});
    EXPECT_EQ(call("plugin:opener|open_url", json::object()).error(),
              "invalid args `url` for command `plugin:opener|open_url`: command plugin:opener|open_url missing "
              "required key url");
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", "https://example.com"}}).value(), json(nullptr));
    EXPECT_EQ(plugins_.opened, std::vector<std::string>{"https://example.com"});
}

}  // namespace morvo
