/*
 * Runs the detector program as a supervised child. start picks a video source, either from the
 * app's environment or from the chosen camera, and hands off to start_with_env. start_with_env
 * spawns the child with output readers, an exit watch and an optional preview socket. It then
 * watches for up to kWatch until the child reports ready, exits or is taken away. Every command
 * that touches the child holds state_.child_lock, and forget_child drops the child and wakes a
 * waiting start. Exits for an unavailable camera go to a handler: from the starting thread during
 * start-up, and from the exit watch afterwards.
 */
#include "supervisor/supervisor.h"

#include <signal.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "common/text.h"
#include "common/video_source.h"
#include "supervisor/camera_devices.h"
#include "supervisor/output_reader.h"
#include "supervisor/process_spawn.h"
#include "common/user_dirs.h"
#include "common/log.h"

namespace morvo {

namespace {

constexpr size_t kRecentLines = 8;
constexpr auto kWatch = std::chrono::seconds(3);
constexpr auto kWatchPause = std::chrono::milliseconds(100);
// How long an exit report waits for the output the detector wrote last.
constexpr auto kLastWords = std::chrono::milliseconds(300);
constexpr unsigned kDefaultVolume = 75;
constexpr unsigned kMaxVolume = 100;

const std::string kSeparator(58, '=');
// Where the detector reads its video source from.
constexpr const char* kSourceVariable = "MORVO_DETECTOR_SOURCE";

// A child ended by a signal never counts, because WIFEXITED is false for it.
bool camera_unavailable(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == kCameraUnavailableStatus; }

std::string not_found_text() {
    const auto w = current_dir();
    return std::string("Python executable '") + kDetectorName +
           "' not found. Searched in resource directory and python/dist. Current directory: " +
           (w ? w->native() : std::string("unknown"));
}

}  // namespace

DetectorSupervisor::DetectorSupervisor(PythonProcess& state, DetectorLocations where,
                                       std::shared_ptr<PreviewFrames> preview)
    : state_(state), where_(std::move(where)), preview_(std::move(preview)) {}

// Callers hold child_lock and have a child, since state_.child is dereferenced without a check.
// The notify lets a start-up loop on another thread see that the child is gone.
void DetectorSupervisor::forget_child() {
    // No frame of a stopped detector stays on screen.
    if (preview_ && state_.child->preview_run) preview_->end_run(state_.child->preview_run);
    state_.child.reset();
    state_.child_taken.notify_all();
}

Result<std::string> DetectorSupervisor::start_detector(const std::string& alert, std::optional<uint8_t> volume) {
    // No environment entries are added, so no camera lookup happens and the child sees the app's
    // environment as it is.
    return start_with_env({alert, volume, ""}, {});
}

void DetectorSupervisor::on_camera_unavailable(std::function<void(const DetectorSettings&)> handler) {
    camera_unavailable_ = std::move(handler);
}

Result<std::string> DetectorSupervisor::start(const DetectorSettings& settings) {
    EnvEntries env;
    // A non-empty value is already in the app's environment, which the child inherits, so no entry
    // is added here; an empty value counts as unset.
    if (const char* source = std::getenv(kSourceVariable); source && *source) {
        log::info(std::string("Video source from ") + kSourceVariable + ": " + source);
    } else {
        const CameraChoice choice = choose_camera(settings.camera, connected_cameras());
        if (!choice.note.empty()) log::warn(choice.note);
        // With no device chosen, nothing is set, and the detector gets whatever the app's
        // environment gives it.
        if (choice.device) {
            log::info("Camera: " + choice.device->name + " (" + choice.device->path + ")");
            // The detector is given the device index, not its path.
            env.emplace_back(kSourceVariable, std::to_string(choice.device->index));
        }
    }
    return start_with_env(settings, env);
}

Result<std::string> DetectorSupervisor::start_with_env(const DetectorSettings& settings, const EnvEntries& env) {
    const std::string& alert = settings.alert;
    const std::optional<uint8_t> volume = settings.volume;
    log::info(kSeparator);
    log::info("Starting detector with alert: " + alert);
    // Held for the whole start except during the waits on child_taken, so no other command sees a
    // half-started child.
    std::unique_lock child_guard(state_.child_lock);
    state_.logs->clear();
    state_.last_error->set(std::nullopt);

    if (state_.child) {
        auto ended = state_.child->exit->status();
        // A status that cannot be read fails this test, so such a stale child is dropped instead
        // of blocking every later start.
        if (ended && !ended->has_value()) {
            log::warn("Detector is already running, cannot start again");
            return Error{"Detector is already running"};
        }
        log::info("Previous detector process has finished, cleaning up");
        forget_child();
    }

    const auto executable = find_detector_executable(where_);
    if (!executable) {
        const std::string text = not_found_text();
        log::error(text);
        return Error{text};
    }
    log::info("Found Python executable: " + quoted_path(*executable));

    const auto sounds = choose_sounds_dir(where_);
    if (!sounds) {
        const std::string text = "Failed to start detection executable at " + quoted_path(*executable) +
                                 ". Error: the current directory cannot be determined";
        log::error(text);
        return Error{text};
    }
    log::info(sounds->log_line);

    // For example, 150 becomes 100, and no volume gives 75.
    const unsigned vol = volume ? std::min<unsigned>(*volume, kMaxVolume) : kDefaultVolume;
    log::info("Python executable: " + quoted_path(*executable));
    log::info("Working directory: " + quoted_path(sounds->dir));
    log::info("Alert argument: " + alert);
    log::info("Volume argument: " + std::to_string(vol));
    log::debug("Spawning Python process...");

    // The preview socket: the detector's end becomes its fd 3.
    int preview_fds[2] = {-1, -1};
    std::optional<InheritedFd> inherited;
    if (preview_) {
        // With SOCK_CLOEXEC neither end leaks into the child by itself; only preview_fds[1] is
        // handed over, as fd 3.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, preview_fds) == 0)
            inherited = InheritedFd{preview_fds[1], "MORVO_PREVIEW_FD"};
        else
            log::warn("No camera preview for this run: " + os_error_text(errno));
    }
    auto spawned =
        spawn_with_pipes(*executable, {"--alert", alert, "--volume", std::to_string(vol)}, sounds->dir, inherited, env);
    // The app's copy of the detector's end is closed whether or not the spawn worked, so the app
    // end sees end-of-stream once the child's copy goes.
    if (inherited) ::close(preview_fds[1]);
    uint64_t preview_run = 0;
    if (inherited && spawned) {
        // A run is begun only when both the socket and the spawn worked. If the reader fails,
        // preview_run returns to 0, which tells forget_child there is no run to end.
        preview_run = preview_->begin_run();
        if (!start_preview_reader(preview_fds[0], preview_, preview_run)) {
            log::warn("Failed to read the camera preview");
            preview_run = 0;
        }
    } else if (inherited) {
        ::close(preview_fds[0]);
    }
    if (!spawned) {
        const std::string text =
            "Failed to start detection executable at " + quoted_path(*executable) + ". Error: " + spawned.error();
        log::error(text);
        log::error(kSeparator);
        return Error{text};
    }
    log::info("Python process spawned successfully with PID: " + std::to_string(spawned->pid));
    // Cleared before the readers start, so the start-up loop waits for this child's own signal
    // through the ready flag the readers are given.
    state_.ready->set(false);
    // One latch is shared by both readers; wait_closed later gives them up to kLastWords to drain
    // the detector's final lines.
    auto streams = std::make_shared<StreamLatch>();
    if (!start_output_reader(spawned->stderr_fd, DetectorStream::Stderr, state_.logs, state_.ready, streams))
        log::warn("Failed to capture Python stderr");
    if (!start_output_reader(spawned->stdout_fd, DetectorStream::Stdout, state_.logs, state_.ready, streams))
        log::warn("Failed to capture Python stdout");
    const pid_t pid = spawned->pid;
    // After its start-up watch, a detector whose camera goes away is reported from its exit watch.
    auto watched = std::make_shared<std::atomic<bool>>(false);
    // The handler and settings are captured by copy, and exits caused by kill() are never
    // reported.
    auto on_exit = [watched, report = camera_unavailable_, settings](int status, bool killed) {
        if (!killed && watched->load() && camera_unavailable(status) && report) report(settings);
    };
    // The exit watch now holds the group guard, and the readers own stdout_fd and stderr_fd.
    state_.child = DetectorChild{pid, ExitWatch::start(pid, on_exit, spawned->group_guard_fd), streams, preview_run,
                                 settings};

    const auto started = std::chrono::steady_clock::now();
    // Each pass checks the deadline, then readiness, then exit. Reaching kWatch with neither ready
    // nor exit still counts as a successful start.
    for (;;) {
        if (std::chrono::steady_clock::now() - started >= kWatch) break;
        if (state_.ready->get()) break;
        auto ended = state_.child->exit->status();
        if (!ended) {
            const std::string text = "Error checking detector startup status: " + ended.error();
            log::error(text);
            return Error{text};
        }
        if (ended->has_value()) {
            const int status = **ended;
            // Lets the readers take the detector's last output first, so the report's recent lines
            // show why it exited.
            state_.child->streams->wait_closed(kLastWords);
            std::string report = "Detector exited during startup with status " + render_wait_status(status);
            if (!state_.logs->empty()) report += ". Recent logs:\n" + state_.logs->recent(kRecentLines);
            log::error(report);
            state_.last_error->set(report);
            forget_child();
            // Runs on the starting thread while child_lock is still held.
            if (camera_unavailable(status) && camera_unavailable_) camera_unavailable_(settings);
            return Error{report};
        }
        // The lock is free while waiting, so closing the app ends the start at once.
        state_.child_taken.wait_for(child_guard, kWatchPause);
        // A stop or shutdown during the pause clears the child; a stop followed by a new start
        // leaves a different pid here.
        if (!state_.child || state_.child->pid != pid) {
            log::warn("Detector was stopped while starting");
            return Error{"Detector was stopped while starting"};
        }
    }
    // From here on, an exit with the camera status is reported by the exit watch.
    watched->store(true);
    const std::string text = "Detection started with executable at " + quoted_path(*executable);
    log::info(text);
    log::info(kSeparator);
    return text;
}

Result<std::string> DetectorSupervisor::stop_detector() {
    log::info("Stopping detector...");
    std::lock_guard child_guard(state_.child_lock);
    if (!state_.child) {
        log::warn("Attempted to stop detector but no process is running");
        return Error{"No detector process is running"};
    }
    const pid_t pid = state_.child->pid;
    log::info("Killing Python process with PID: " + std::to_string(pid));
    // When kill fails, the child is kept, so a later stop or shutdown can try again.
    if (auto killed = state_.child->exit->kill(); !killed) {
        log::error("Failed to kill process " + std::to_string(pid) + ": " + killed.error());
        return Error{"Failed to kill process: " + killed.error()};
    }
    forget_child();
    // Cleared after the child is forgotten, so get_detector_ready no longer reports this detector
    // as ready.
    state_.ready->set(false);
    log::info("Detector stopped successfully");
    return std::string("Detector stopped successfully");
}

bool DetectorSupervisor::get_detector_status() {
    log::debug("Checking detector status");
    std::lock_guard child_guard(state_.child_lock);
    if (!state_.child) {
        log::debug("No detector process running");
        return false;
    }
    auto ended = state_.child->exit->status();
    if (!ended) {
        log::error("Error checking process status: " + ended.error());
        // A child whose status cannot be read is forgotten and reported as not running.
        forget_child();
        return false;
    }
    if (!ended->has_value()) {
        log::debug("Detector is running");
        return true;
    }
    const int status = **ended;
    state_.child->streams->wait_closed(kLastWords);
    const std::string rendered = render_wait_status(status);
    // A raw wait status of 0 means exit code 0, which leaves last_error untouched. A failure
    // stores the text with the recent lines, but only when lines exist.
    if (status == 0) {
        log::warn("Detector process has finished successfully but unexpectedly - status: " + rendered);
    } else {
        const std::string text = "Detector process has finished with error - status: " + rendered;
        log::error(text);
        if (!state_.logs->empty()) state_.last_error->set(text + "\n" + state_.logs->recent(kRecentLines));
    }
    forget_child();
    return false;
}

bool DetectorSupervisor::get_detector_ready() {
    log::debug("Checking detector ready status");
    // Takes no child_lock, since ready is its own locked value.
    const bool ready = state_.ready->get();
    log::debug(std::string("Detector ready: ") + (ready ? "true" : "false"));
    return ready;
}

std::vector<std::string> DetectorSupervisor::get_detector_logs() {
    log::debug("Retrieving detector logs");
    auto lines = state_.logs->snapshot();
    log::debug("Retrieved " + std::to_string(lines.size()) + " log lines");
    return lines;
}

std::optional<DetectorSettings> DetectorSupervisor::running_settings() {
    std::lock_guard child_guard(state_.child_lock);
    if (!state_.child) return std::nullopt;
    auto ended = state_.child->exit->status();
    // A collected child counts as not running here, but it is left for get_detector_status to
    // report and forget.
    if (!ended || ended->has_value()) return std::nullopt;
    return state_.child->settings;
}

std::optional<std::string> DetectorSupervisor::get_detector_last_error() { return state_.last_error->get(); }

void DetectorSupervisor::shutdown_detector() {
    std::lock_guard child_guard(state_.child_lock);
    if (!state_.child) return;
    log::info("Killing Python process with PID: " + std::to_string(state_.child->pid));
    (void)state_.child->exit->kill();
    forget_child();
}

}  // namespace morvo
