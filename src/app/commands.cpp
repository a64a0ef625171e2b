/*
 * Builds the table of commands the page and the tray call by name: each handler checks its JSON
 * arguments, calls the watch controls, the detector supervisor, the file helpers or a plug-in, and
 * turns the outcome into a JSON reply or an Error. Every entry says whether it runs on the command
 * thread or in the background, and background entries given the same lane name run one after
 * another in the order sent, while those without a lane wait for nothing. Only build_command_table
 * is visible outside this file; it adds two commands of its own, then the app, report and plug-in
 * groups. Most handlers capture references to the objects they act on, so those objects must
 * outlive the table.
 */
#include "app/commands.h"

#include <cstdlib>

#include "watching/camera_check.h"
#include "supervisor/camera_devices.h"
#include "watching/watch_controls.h"
#include "files/detection_log.h"
#include "files/detection_marks.h"
#include "files/journal_file.h"
#include "files/not_biting_poses.h"
#include "files/reflections_export.h"
#include "files/weekly_report.h"
#include "files/backend_log_file.h"
#include "common/log.h"
#include "host/command_args.h"

namespace morvo {

using nlohmann::json;

namespace {

// Lanes of background commands that must not overtake each other.
const std::string kLogFiles = "log files";
const std::string kJournal = "journal";
const std::string kAutostart = "autostart";
// A fifth lane, "reports", is named inline in add_report_commands; a lane name shared by mistake
// would only serialise commands, never break them.
const std::string kMarks = "marks";

// Moves the value out of a successful result and relies on a JSON conversion for T; a failed
// result becomes an Error carrying its error unchanged, so the caller's message reaches the page
// as it was.
template <class T>
CommandResult to_json(Result<T> r) {
    if (!r) return Error{r.error()};
    return json(std::move(r).value());
}

// Commands without arguments ignore whatever the caller sends.
CommandHandler no_args(std::function<CommandResult()> body) {
    // The body is moved into the handler, which owns it; the JSON the caller sent is accepted and
    // dropped, so extra or malformed arguments never fail these commands.
    return [body = std::move(body)](const json&) { return body(); };
}

// Shared by the three commands that carry settings, so each reports bad arguments under its own
// name. The alert is required and must hold no NUL, the volume is optional and must fit in a byte,
// and the camera is optional.
Result<DetectorSettings> settings_of(const std::string& command, const json& raw) {
    CommandArgs args(command, raw);
    auto alert = args.string_without_nul("alert");
    if (!alert) return Error{alert.error()};
    auto volume = args.optional_u8("volume");
    if (!volume) return Error{volume.error()};
    std::string camera;
    // A camera that is missing or null leaves the choice empty; one present but not a NUL-free
    // string fails the whole call rather than being dropped.
    if (raw.is_object() && raw.contains("camera") && !raw["camera"].is_null()) {
        auto chosen = args.string_without_nul("camera");
        if (!chosen) return Error{chosen.error()};
        camera = *chosen;
    }
    return DetectorSettings{*alert, *volume, camera};
}

// What the page shows beside running and ready: a pause and its end, the
// wait for the camera, the step aside for the locked screen.
json watch_state(const WatchControls& controls) {
    // Every key is always present so the page can read it without checks; until stays null unless
    // a pause is set, and is then milliseconds since the clock's epoch.
    json state = {{"until", nullptr}, {"waiting", controls.waiting()}, {"locked", controls.stepped_aside()}};
    if (const auto until = controls.paused_until())
        state["until"] = std::chrono::duration_cast<std::chrono::milliseconds>(until->time_since_epoch()).count();
    return state;
}

void add_app_commands(CommandTable& table, DetectorSupervisor& detector, WatchControls& controls, MainWindow& window) {
    // The settings are remembered before the start, so a later start from the tray uses them even
    // when this one fails.
    table.add("start_detector", RunOn::CommandThread, [&controls](const json& raw) -> CommandResult {
        auto settings = settings_of("start_detector", raw);
        if (!settings) return Error{settings.error()};
        controls.remember(*settings);
        return to_json(controls.start(*settings));
    });
    table.add("stop_detector", RunOn::CommandThread, no_args([&controls] { return to_json(controls.stop()); }));
    // The end of the pause is required and read before the settings; a non-integer until fails the
    // call before anything is remembered.
    table.add("pause_detection", RunOn::CommandThread, [&controls](const json& raw) -> CommandResult {
        CommandArgs args("pause_detection", raw);
        auto until = args.integer("until");
        if (!until) return Error{until.error()};
        auto settings = settings_of("pause_detection", raw);
        if (!settings) return Error{settings.error()};
        // As with a start, the settings are kept even if the pause itself fails.
        controls.remember(*settings);
        // Turns the page's milliseconds since the epoch into a wall-clock time point; the reply is
        // the new watch state, not the pause's own result.
        const WallClock::time_point end{std::chrono::milliseconds(*until)};
        if (auto paused = controls.pause(end, *settings); !paused) return Error{paused.error()};
        return watch_state(controls);
    });
    table.add("resume_detection", RunOn::CommandThread, no_args([&controls] { return to_json(controls.resume()); }));
    // Cancelling and stopping the wait report no failure; the reply is whatever state follows.
    table.add("cancel_pause", RunOn::CommandThread, no_args([&controls]() -> CommandResult {
                  controls.cancel_pause();
                  return watch_state(controls);
              }));
    table.add("stop_waiting", RunOn::CommandThread, no_args([&controls]() -> CommandResult {
                  controls.stop_waiting();
                  return watch_state(controls);
              }));
    table.add("get_watch_state", RunOn::Background,
              no_args([&controls]() -> CommandResult { return watch_state(controls); }));
    // The page's current choice, for starts from the tray; the answer is the
    // watch state, so the page's first call learns both ways at once.
    table.add("remember_detector_settings", RunOn::Background, [&controls](const json& raw) -> CommandResult {
        auto settings = settings_of("remember_detector_settings", raw);
        if (!settings) return Error{settings.error()};
        controls.remember(*settings);
        return watch_state(controls);
    });
    // The three detector queries reply with the supervisor's values converted to JSON as they
    // stand.
    table.add("get_detector_status", RunOn::CommandThread,
              no_args([&detector]() -> CommandResult { return json(detector.get_detector_status()); }));
    table.add("get_detector_ready", RunOn::CommandThread,
              no_args([&detector]() -> CommandResult { return json(detector.get_detector_ready()); }));
    table.add("get_detector_logs", RunOn::CommandThread,
              no_args([&detector]() -> CommandResult { return json(detector.get_detector_logs()); }));
    table.add("get_detector_last_error", RunOn::CommandThread, no_args([&detector]() -> CommandResult {
                  auto e = detector.get_detector_last_error();
                  // No last error is sent as null rather than as an empty value.
                  return e ? json(*e) : json(nullptr);
              }));

    table.add("list_cameras", RunOn::Background, no_args([]() -> CommandResult {
                  json cameras = json::array();
                  // One object per connected camera with its path and name; no cameras gives an
                  // empty array, not an error.
                  for (const auto& c : connected_cameras()) cameras.push_back({{"path", c.path}, {"name", c.name}});
                  return cameras;
              }));
    table.add("check_camera", RunOn::CommandThread, no_args([]() -> CommandResult {
                  // An unset MORVO_DETECTOR_SOURCE is passed as an empty source; the reply names
                  // the camera state and the source the check used.
                  const char* source = std::getenv("MORVO_DETECTOR_SOURCE");
                  const CameraCheck check = check_camera(source ? source : "");
                  return json{{"state", camera_state_name(check.state)}, {"source", check.source}};
              }));

    // The logs are read and cleared in the order asked, beside the detector's
    // commands: a long read never holds up a stop or a status.
    table.add("read_log_file", RunOn::Background, no_args([] { return to_json(read_log_file()); }), kLogFiles);
    // The recorded poses are cleared only once the log itself is; a failure there is only logged,
    // and the reply reports the log clear alone.
    table.add("clear_log_file", RunOn::Background, no_args([] {
                  auto cleared = clear_log_file();
                  // The poses recorded at the detections go with them.
                  if (cleared)
                      if (auto poses = clear_detection_poses(); !poses) log::warn(poses.error());
                  return to_json(std::move(cleared));
              }), kLogFiles);
    table.add("get_log_file_path_cmd", RunOn::Background, no_args([] { return to_json(get_log_file_path_cmd()); }), kLogFiles);
    table.add("get_log_file_stamp", RunOn::Background, no_args([] { return to_json(get_log_file_stamp()); }), kLogFiles);
    table.add("read_backend_log_file", RunOn::Background, no_args([] { return to_json(read_backend_log_file()); }), kLogFiles);
    table.add("clear_backend_log_file", RunOn::Background, no_args([] { return to_json(clear_backend_log_file()); }), kLogFiles);
    table.add("get_backend_log_file_path_cmd", RunOn::Background,
              no_args([] { return to_json(get_backend_log_file_path_cmd()); }), kLogFiles);

    table.add("save_reflections_export", RunOn::CommandThread, [](const json& raw) -> CommandResult {
        CommandArgs args("save_reflections_export", raw);
        auto filename = args.string_without_nul("filename");
        if (!filename) return Error{filename.error()};
        auto contents = args.string("contents");
        if (!contents) return Error{contents.error()};
        return to_json(save_reflections_export(*filename, *contents));
    });
    // The user's "not biting" marks, one change at a time.
    table.add("read_detection_marks", RunOn::Background, no_args([] { return to_json(read_detection_marks()); }), kMarks);
    // Sets or removes the "not biting" mark of one detection, named by its timestamp string.
    table.add("set_detection_mark", RunOn::Background, [](const json& raw) -> CommandResult {
        CommandArgs args("set_detection_mark", raw);
        auto timestamp = args.string_without_nul("timestamp");
        if (!timestamp) return Error{timestamp.error()};
        // Checked by hand because a boolean is required: a missing key, a number or a string all
        // fail, and a non-object argument fails too since it contains nothing.
        if (!raw.contains("marked") || !raw["marked"].is_boolean())
            return Error{"invalid args `marked` for command `set_detection_mark`: expected a boolean"};
        const bool marked = raw["marked"].get<bool>();
        // The pose is learned or unlearned only after the mark was stored, so a failed mark never
        // touches the poses.
        auto marks = set_detection_mark(*timestamp, marked);
        if (marks) {
            // The mark stands even when its pose cannot be learned.
            const Status learned = marked ? learn_not_biting_pose(*timestamp) : unlearn_not_biting_pose(*timestamp);
            if (!learned) log::warn("The pose of the detection at " + *timestamp + " could not be " +
                                    (marked ? "learned: " : "unlearned: ") + learned.error());
        }
        return to_json(std::move(marks));
    }, kMarks);
    // What the detector learned from the marks: how many poses, and forgetting them.
    table.add("read_not_biting_poses", RunOn::Background, no_args([] { return to_json(count_not_biting_poses()); }),
              kMarks);
    // Replies null on success, so the page sees either nothing or the error.
    table.add("forget_not_biting_poses", RunOn::Background, no_args([]() -> CommandResult {
                  if (auto forgotten = forget_not_biting_poses(); !forgotten) return Error{forgotten.error()};
                  return json(nullptr);
              }), kMarks);
    // The journal's copy on disk, in a lane of its own: a save never waits
    // behind a detector start, and saves land in the order they were sent.
    table.add("read_journal", RunOn::Background, no_args([]() -> CommandResult {
                  // The read may fail, or succeed with no journal at all; the latter replies null,
                  // so an empty journal and a missing one stay apart.
                  auto text = read_journal_file();
                  if (!text) return Error{text.error()};
                  return *text ? json(**text) : json(nullptr);
              }), kJournal);
    table.add("save_journal", RunOn::Background, [](const json& raw) -> CommandResult {
        auto contents = CommandArgs("save_journal", raw).string("contents");
        if (!contents) return Error{contents.error()};
        if (auto saved = save_journal_file(*contents); !saved) return Error{saved.error()};
        return json(nullptr);
    }, kJournal);
    // With `contents`, keeps them in a new file; without, moves the journal file aside.
    table.add("set_aside_journal", RunOn::Background, [](const json& raw) -> CommandResult {
        // A null contents counts as absent and moves the file aside instead of saving; a present
        // but non-string one fails the call.
        if (raw.is_object() && raw.contains("contents") && !raw["contents"].is_null()) {
            auto contents = CommandArgs("set_aside_journal", raw).string("contents");
            if (!contents) return Error{contents.error()};
            return to_json(set_aside_journal(*contents));
        }
        return to_json(set_aside_journal_file());
    }, kJournal);
    // Replies null on success; the window is captured by reference from the targets.
    table.add("focus_window", RunOn::Background, no_args([&window]() -> CommandResult {
                  if (auto r = focus_window(window); !r) return Error{r.error()};
                  return json(nullptr);
              }));
    table.add("greet", RunOn::CommandThread, [](const json& raw) -> CommandResult {
        // A missing or non-string name fails the call; otherwise the name is echoed inside a fixed
        // greeting.
        auto name = CommandArgs("greet", raw).string("name");
        if (!name) return Error{name.error()};
        return json("Hello, " + *name + "! You've been greeted from C++!");
    });
}

// Plug-in operations run as background tasks, so a notification never waits
// behind a detector start.
void add_plugin_commands(CommandTable& table, AutostartPlugin& autostart, NotificationPlugin& notifications,
                         OpenerPlugin& opener) {
    // Calls for launching at login are applied in the order they were sent:
    // on and off sent together end off.
    table.add("plugin:autostart|is_enabled", RunOn::Background,
              [&autostart](const json&) { return to_json(autostart.is_enabled()); }, kAutostart);
    // Enable and disable share the is_enabled lane, so a query sent after them sees their outcome.
    table.add("plugin:autostart|enable", RunOn::Background, [&autostart](const json&) -> CommandResult {
        if (auto r = autostart.enable(); !r) return Error{r.error()};
        return json(nullptr);
    }, kAutostart);
    table.add("plugin:autostart|disable", RunOn::Background, [&autostart](const json&) -> CommandResult {
        if (auto r = autostart.disable(); !r) return Error{r.error()};
        return json(nullptr);
    }, kAutostart);
    table.add("plugin:notification|is_permission_granted", RunOn::Background,
              [&notifications](const json&) -> CommandResult { return json(notifications.is_permission_granted()); });
    table.add("plugin:notification|request_permission", RunOn::Background,
              [&notifications](const json&) -> CommandResult { return json(notifications.request_permission()); });
    // Options that are missing or not an object are replaced by an empty object, so a malformed
    // call still asks for a notification instead of failing.
    table.add("plugin:notification|notify", RunOn::Background, [&notifications](const json& args) {
        const json options = args.is_object() && args.contains("options") && args["options"].is_object()
                                 ? args["options"]
                                 : json::object();
        return to_json(notifications.notify(options));
    });
    table.add("plugin:notification|close", RunOn::Background, [&notifications](const json& args) -> CommandResult {
        // An id that is missing, negative or not a number is ignored without error, and the reply
        // is null either way.
        if (args.is_object() && args.contains("id") && args["id"].is_number_unsigned())
            notifications.close(args["id"].get<uint32_t>());
        return json(nullptr);
    });
    table.add("plugin:opener|open_url", RunOn::Background, [&opener](const json& args) -> CommandResult {
        // The URL must be a NUL-free string; the opener's failure is passed back as the reply's
        // error.
        auto url = CommandArgs("plugin:opener|open_url", args).string_without_nul("url");
        if (!url) return Error{url.error()};
        if (auto r = opener.open_url(*url); !r) return Error{r.error()};
        return json(nullptr);
    });
}

// Printing waits for the window's thread: a lane of its own keeps it from
// holding up the commands or the other background work.
void add_report_commands(CommandTable& table, const PdfRenderer& print_pdf) {
    // The renderer is captured by copy, so the handler holds its own renderer when it runs later
    // in the reports lane.
    table.add("save_weekly_report", RunOn::Background, [print_pdf](const json& raw) -> CommandResult {
        CommandArgs args("save_weekly_report", raw);
        auto name = args.string_without_nul("name");
        if (!name) return Error{name.error()};
        auto contents = args.string("contents");
        if (!contents) return Error{contents.error()};
        auto saved = save_weekly_report(*name, *contents, print_pdf);
        if (!saved) return Error{saved.error()};
        // The HTML path is always sent; exactly one of pdf and pdfError is filled, pdf when a PDF
        // path came back, else the renderer's error, so a failed PDF still counts as a saved
        // report.
        json result = {{"html", saved->html_path}, {"pdf", nullptr}, {"pdfError", nullptr}};
        if (!saved->pdf_path.empty()) result["pdf"] = saved->pdf_path;
        else result["pdfError"] = saved->pdf_error;
        return result;
    }, "reports");
}

}  // namespace

CommandTable build_command_table(const CommandTargets& targets) {
    CommandTable table;
    // The callback is copied into the handler and may be empty, in which case a valid call does
    // nothing; on must be a boolean, and the reply is null either way.
    table.add("set_keep_watching", RunOn::Background, [keep = targets.keep_watching](const json& raw) -> CommandResult {
        if (!raw.is_object() || !raw.contains("on") || !raw["on"].is_boolean())
            return Error{"invalid args `on` for command `set_keep_watching`: expected a boolean"};
        if (keep) keep(raw["on"].get<bool>());
        return json(nullptr);
    });
    // With no panel callback given, the reply is false rather than an error.
    table.add("read_panel", RunOn::Background, no_args([present = targets.panel_present]() -> CommandResult {
        return json(present && present());
    }));
    add_app_commands(table, targets.detector, targets.controls, targets.window);
    add_report_commands(table, targets.print_pdf);
    add_plugin_commands(table, targets.autostart, targets.notifications, targets.opener);
    return table;
}

}  // namespace morvo
