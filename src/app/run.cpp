#include "app/run.h"

#include <glib-unix.h>
#include <signal.h>
#include <sys/utsname.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "common/log.h"
#include "supervisor/supervisor.h"
#include "files/autostart_migration.h"
#include "files/app_data_dir.h"
#include "files/backend_log_file.h"
#include "files/detection_log.h"
#include "files/detection_log_watch.h"
#include "desktop/file_change_watch.h"
#include "host/dispatcher.h"
#include "host/single_instance.h"
#include "desktop/app_paths.h"
#include "shell/app_shell.h"
#include "desktop/desktop_appearance.h"
#include "desktop/desktop_notifications.h"
#include "shell/glib_log_bridge.h"
#include "desktop/link_opener.h"
#include "desktop/pdf_printer.h"
#include "desktop/screen_lock_watch.h"
#include "desktop/status_host_watch.h"
#include "desktop/tray_indicator.h"
#include "desktop/xdg_autostart.h"

namespace morvo {

namespace {

constexpr const char* kVersion = "1.0.0";

std::string machine_architecture() {
    utsname u{};
    return uname(&u) == 0 ? u.machine : "unknown";
}

ShellOptions parse_options(const std::vector<std::string>& args) {
    ShellOptions options;
    for (const auto& a : args) {
        if (a == "--automation") options.automation = true;
        else if (a == "--dev") options.dev_server = true;
        else if (a == "--mock-camera") options.mock_camera = true;
    }
    return options;
}

// SIGTERM, SIGINT and SIGHUP end the app through the same path as closing the
// window, so the detector does not outlive it.
void quit_on_signals(GtkMainWindow& window) {
    static GtkMainWindow* target = &window;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(sig, [](gpointer) -> gboolean {
            if (GtkWindow* w = target->get()) gtk_window_close(w);
            else gtk_main_quit();
            return G_SOURCE_CONTINUE;
        }, nullptr);
}

// Where a pause is kept between runs (beside the detection log).
std::filesystem::path pause_file() {
    auto dir = get_app_data_dir();
    if (!dir) {
        log::warn("A pause will not outlive this run: " + dir.error());
        return {};
    }
    return *dir / "morvo_pause.json";
}

// How often a busy camera is tried again; MORVO_CAMERA_RETRY_MS shortens it for tests.
std::chrono::milliseconds camera_retry() {
    const char* ms = std::getenv("MORVO_CAMERA_RETRY_MS");
    if (ms && *ms) {
        char* end = nullptr;
        const long value = std::strtol(ms, &end, 10);
        if (*end == '\0' && value > 0) return std::chrono::milliseconds(value);
    }
    return CameraWait::kRetry;
}

}  // namespace

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (auto logging = setup_backend_log(); !logging)
        std::fprintf(stderr, "Failed to setup logging: %s\n", logging.error().c_str());
    route_glib_logs_to_backend_log();
    log::info("Starting Morvo application");
    log::info("Platform: linux");
    log::info("Architecture: " + machine_architecture());

    static GtkMainWindow main_window;
    // Single instance first: a second launch ends here.
    if (claim_single_instance(single_instance_dir(), kBundleId, args,
                              [](const std::vector<std::string>& a, const std::string& cwd) {
                                  on_second_instance(main_window, a, cwd);
                              }) == InstanceRole::Secondary)
        return 0;

    // The long-lived pieces, all here: they live until the process ends.
    static PythonProcess python_process;
    static const auto preview = std::make_shared<PreviewFrames>();
    static DetectorSupervisor detector(python_process,
                                       DetectorLocations{resource_dir(), app_config_dir(), self_executable()}, preview);
    static CameraWait camera_wait([](const DetectorSettings& s) { return detector.start(s); }, camera_retry());
    detector.on_camera_unavailable([](const DetectorSettings& s) { camera_wait.begin(s); });
    static ScreenLockStepAside screen_lock({
        []() -> std::optional<DetectorSettings> {
            if (auto running = detector.running_settings()) return running;
            return camera_wait.waiting_settings();
        },
        [] {
            camera_wait.cancel();
            if (detector.get_detector_status()) (void)detector.stop_detector();
        },
        [](const DetectorSettings& s) { return detector.start(s); },
    });
    static DetectionPause pause(
        pause_file(),
        [](const DetectorSettings& s) { return screen_lock.start_unless_locked(s); },
        [] {
            if (detector.get_detector_status()) (void)detector.stop_detector();
        });
    static WatchControls controls(detector, pause, camera_wait, screen_lock);
    quit_on_signals(main_window);
    std::string failure;
    if (!start_gtk(&failure)) {
        std::fprintf(stderr, "error while running Morvo application: %s\n", failure.c_str());
        return 1;
    }
    static AppShell shell(parse_options(args), main_window, preview, [] {
        log::info("Main window closing - cleaning up Python process");
        detector.shutdown_detector();
    });
    // Plug-ins after single instance (claimed before GTK starts): autostart,
    // opener, notification.
    static XdgAutostart autostart(launch_command(self_executable().value_or("morvo")));
    static LinkOpener opener;
    // "Open journal" is the click by another name: both present the window and lead to the journal.
    static DesktopNotifications notifications(
        "Morvo", notification_icon_file(), [](uint32_t id, const std::string& action) {
            if (action == "default" || action == "open-journal") shell.report_notification_click(id);
            else shell.report_notification_action(id, action);
        });
    static const CommandTable table =
        build_command_table({detector, controls, main_window, autostart, notifications, opener, print_html_to_pdf,
                             [](bool on) { shell.set_keep_watching(on); }, [] { return shell.panel_present(); }});
    static Dispatcher dispatcher(table);

    // The log's changes come from the file monitor, to the page and, while the
    // page rests (window hidden or minimised), to the backend following the
    // log for it: nothing wakes while the log stays as it is. Without a
    // monitor the backend looks every few seconds.
    static std::optional<DetectionLogWatch> log_watch;
    const auto log_file = get_detection_log_file_path();
    const bool log_monitored = log_file && watch_file_changes(*log_file, [] {
        shell.report_log_change();
        log_watch->file_changed();
    });
    log_watch.emplace([] { shell.report_detection_from_any_thread(); },
                      log_monitored ? std::nullopt : std::optional(std::chrono::milliseconds(DetectionLogWatch::kPeriod)));
    shell.on_hidden_changed([](bool hidden) { log_watch->set_active(hidden); });
    follow_desktop_color_scheme();
    shell.open(dispatcher);
    // The page loads meanwhile: the tray, the panel and the screen lock are
    // set up once the window's first requests are served (they took 20 ms
    // ahead of it).
    g_idle_add_full(G_PRIORITY_LOW, [](gpointer) -> gboolean {
        show_tray_indicator(controls, {[] { shell.open_window(); }, [] { shell.quit(); },
                                       [] { shell.report_watch_state_change(); }});
        watch_status_host([](bool present) { shell.set_panel_present(present); });
        watch_screen_lock([](bool locked) {
            if (locked) screen_lock.locked();
            else screen_lock.unlocked();
        });
        return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
    // The setup hook: the main window exists.
    migrate_macos_autostart(autostart);
    controls.restore_pause();
    log::info("Application setup complete");
    log::info("App name: Morvo");
    log::info(std::string("App version: ") + kVersion);
    shell.run();

    log::info("Application shutting down");
    // The detector is already gone unless the loop ended without a close request.
    detector.shutdown_detector();
    return 0;
}

}  // namespace morvo
