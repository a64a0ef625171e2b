#include "app/commands.h"

#include "files/detection_log.h"
#include "files/reflections_export.h"
#include "files/backend_log_file.h"
#include "host/command_args.h"

namespace morvo {

using nlohmann::json;

namespace {

template <class T>
CommandResult to_json(Result<T> r) {
    if (!r) return Error{r.error()};
    return json(std::move(r).value());
}

// Commands without arguments ignore whatever the caller sends.
CommandHandler no_args(std::function<CommandResult()> body) {
    return [body = std::move(body)](const json&) { return body(); };
}

}  // namespace

void add_app_commands(CommandTable& table, DetectorSupervisor& detector, MainWindow& window) {
    table.add("start_detector", RunOn::CommandThread, [&detector](const json& raw) -> CommandResult {
        CommandArgs args("start_detector", raw);
        auto alert = args.string("alert");
        if (!alert) return Error{alert.error()};
        auto volume = args.optional_u8("volume");
        if (!volume) return Error{volume.error()};
        return to_json(detector.start_detector(*alert, *volume));
    });
    table.add("stop_detector", RunOn::CommandThread, no_args([&detector] { return to_json(detector.stop_detector()); }));
    table.add("get_detector_status", RunOn::CommandThread,
              no_args([&detector]() -> CommandResult { return json(detector.get_detector_status()); }));
    table.add("get_detector_ready", RunOn::CommandThread,
              no_args([&detector]() -> CommandResult { return json(detector.get_detector_ready()); }));
    table.add("get_detector_logs", RunOn::CommandThread,
              no_args([&detector]() -> CommandResult { return json(detector.get_detector_logs()); }));
    table.add("get_detector_last_error", RunOn::CommandThread, no_args([&detector]() -> CommandResult {
                  auto e = detector.get_detector_last_error();
                  return e ? json(*e) : json(nullptr);
              }));

    table.add("read_log_file", RunOn::CommandThread, no_args([] { return to_json(read_log_file()); }));
    table.add("clear_log_file", RunOn::CommandThread, no_args([] { return to_json(clear_log_file()); }));
    table.add("get_log_file_path_cmd", RunOn::CommandThread, no_args([] { return to_json(get_log_file_path_cmd()); }));
    table.add("read_backend_log_file", RunOn::CommandThread, no_args([] { return to_json(read_backend_log_file()); }));
    table.add("clear_backend_log_file", RunOn::CommandThread, no_args([] { return to_json(clear_backend_log_file()); }));
    table.add("get_backend_log_file_path_cmd", RunOn::CommandThread,
              no_args([] { return to_json(get_backend_log_file_path_cmd()); }));

    table.add("save_reflections_export", RunOn::CommandThread, [](const json& raw) -> CommandResult {
        CommandArgs args("save_reflections_export", raw);
        auto filename = args.string("filename");
        if (!filename) return Error{filename.error()};
        auto contents = args.string("contents");
        if (!contents) return Error{contents.error()};
        return to_json(save_reflections_export(*filename, *contents));
    });
    table.add("focus_window", RunOn::Background, no_args([&window]() -> CommandResult {
                  if (auto r = focus_window(window); !r) return Error{r.error()};
                  return json(nullptr);
              }));
    table.add("greet", RunOn::CommandThread, [](const json& raw) -> CommandResult {
        auto name = CommandArgs("greet", raw).string("name");
        if (!name) return Error{name.error()};
        return json("Hello, " + *name + "! You've been greeted from C++!");
    });
}

}  // namespace morvo
