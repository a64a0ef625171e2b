/*
 * Exercises DetectorSupervisor by copying a fixture script to the packaged detector location under
 * a temporary resources tree and starting it. Each test then checks the start result, the captured
 * backend log, the line buffer and the child process's lifetime. Each with_detector call builds a
 * new supervisor, but all of them share the fixture's PythonProcess state_ and preview frame
 * store. Output and exits arrive on other threads, so polling helpers (logs_eventually, gone,
 * ended) wait with bounded retries instead of checking once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "supervisor/supervisor.h"
#include "test_home.h"

namespace morvo {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Supervisor : public testing::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        resources_ = root_ / "app" / "resources";
        // The sounds folder must exist because the detector runs with it as its working directory,
        // as the alert and volume test checks.
        fs::create_directories(resources_ / "_up_" / "sounds");
    }
    void TearDown() override {
        // supervisor_ is null when a test built no supervisor; the shutdown runs before the base
        // TearDown deletes the temporary tree.
        if (supervisor_) supervisor_->shutdown_detector();
        TempHomeTest::TearDown();
    }

    // Installs a stand-in as the packaged detector.
    DetectorSupervisor& with_detector(const std::string& fixture) {
        // This is the packaged detector path the supervisor searches under the resources
        // directory.
        const fs::path target = resources_ / "_up_" / "python" / "dist" / "morvo" / "morvo";
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(MORVO_FIXTURES) / "detectors" / fixture, target, fs::copy_options::overwrite_existing);
        return supervisor(DetectorLocations{resources_, std::nullopt, std::nullopt});
    }
    DetectorSupervisor& supervisor(DetectorLocations where) {
        // Replacing supervisor_ destroys the previous supervisor, so any reference a test held to
        // it must not be used afterwards; state_ and preview_ carry over.
        supervisor_ = std::make_unique<DetectorSupervisor>(state_, std::move(where), preview_);
        return *supervisor_;
    }
    // Waits until the buffer satisfies pred.
    template <class Pred>
    bool logs_eventually(Pred pred) {
        // Up to 100 checks 50 ms apart, about five seconds in all.
        for (int i = 0; i < 100; ++i) {
            if (pred(supervisor_->get_detector_logs())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    pid_t running_pid() {
        // child_lock guards state_.child, which the supervisor's threads also change; -1 means no
        // child is recorded.
        std::lock_guard g(state_.child_lock);
        return state_.child ? state_.child->pid : -1;
    }

    PythonProcess state_;
    std::shared_ptr<PreviewFrames> preview_ = std::make_shared<PreviewFrames>();
    std::unique_ptr<DetectorSupervisor> supervisor_;
    fs::path resources_;
};

bool gone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        // Signal 0 only probes. A zombie still answers it, so ESRCH means the process both ended
        // and was reaped; the loop allows about two seconds.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;  // killed and reaped
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(Supervisor, ReadinessMarkerOnStdoutEndsTheWatchEarly) {
    auto& s = with_detector("ready_inline");
    const auto t0 = Clock::now();
    const auto r = s.start_detector("beep-warning.mp3", 80);
    ASSERT_TRUE(r) << r.error();
    // Staying well under the three-second watch shows that the marker ended it early.
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
    // The success message quotes the path of the executable it ran.
    EXPECT_EQ(*r, "Detection started with executable at \"" +
                      (resources_ / "_up_/python/dist/morvo/morvo").native() + "\"");
    EXPECT_TRUE(s.get_detector_ready());
    EXPECT_TRUE(s.get_detector_status());
    EXPECT_NE(log_text().find("[INFO] Python detector is READY - setup complete"), std::string::npos);
}

TEST_F(Supervisor, AnAlertHeldBackAndPosesLeftOutAreInTheBackendLog) {
    auto& s = with_detector("holds_back");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    // The detector's held-back and left-out reports reach the backend log with INFO and WARN
    // levels.
    EXPECT_TRUE(testing::eventually([&] {
        return log_text().find("[INFO] Alert held back: like a pose marked not biting (0.04 face widths apart)") !=
               std::string::npos;
    })) << log_text();
    EXPECT_NE(log_text().find("[WARN] Left out: poses marked not biting beyond the newest 1000 (the file holds "
                              "2097152 bytes)"),
              std::string::npos);
}

TEST_F(Supervisor, MarkerOnStderrDoesNotCountAndTheWatchRunsItsThreeSeconds) {
    auto& s = with_detector("ready_stderr");
    const auto t0 = Clock::now();
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    const auto took = Clock::now() - t0;
    // The 2900–3600 ms window brackets the full three-second watch with some slack for scheduling.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(3600));
    EXPECT_FALSE(s.get_detector_ready());
    // The buffer holds the stderr line under its stream prefix, yet it did not count as readiness.
    EXPECT_EQ(s.get_detector_logs(), std::vector<std::string>{"[Python stderr] [READY]"});
}

TEST_F(Supervisor, LateReadinessReturnsSoonAfterIt) {
    auto& s = with_detector("ready_late");
    const auto t0 = Clock::now();
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    const auto took = Clock::now() - t0;
    // The lower bound shows that the start waited for the late marker; the upper bound, far below
    // three seconds, shows that it returned soon after.
    EXPECT_GE(took, std::chrono::milliseconds(1150));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_TRUE(s.get_detector_ready());
}

TEST_F(Supervisor, ExitDuringStartupReportsStatusAndRecentLines) {
    auto& s = with_detector("exit1_two_lines");
    const auto r = s.start_detector("silent", std::nullopt);
    ASSERT_FALSE(r);
    // 256 is the raw wait status; exit code 1 is its high byte (256 >> 8).
    const std::string head = "Detector exited during startup with status 256 (exit code 1). Recent logs:\n";
    // rfind with position 0 is a starts-with test.
    ASSERT_EQ(r.error().rfind(head, 0), 0u) << r.error();
    const std::string rest = r.error().substr(head.size());
    // Either order is accepted because the two streams' lines may reach the buffer in either
    // order.
    EXPECT_TRUE(rest == "[Python stdout] loading camera\n[Python stderr] camera not found" ||
                rest == "[Python stderr] camera not found\n[Python stdout] loading camera")
        << rest;
    EXPECT_EQ(s.get_detector_last_error(), r.error());
    EXPECT_FALSE(s.get_detector_status());
    EXPECT_NE(log_text().find("[ERROR] " + head), std::string::npos);
}

TEST_F(Supervisor, QuietCleanExitIsStillAFailedStart) {
    auto& s = with_detector("exit0_quiet");
    const auto r = s.start_detector("silent", std::nullopt);
    ASSERT_FALSE(r);
    // A clean exit without the readiness marker is still a failure, and with no output the message
    // has no "Recent logs" part.
    EXPECT_EQ(r.error(), "Detector exited during startup with status 0 (exit code 0)");
    EXPECT_EQ(s.get_detector_last_error(), r.error());
}

TEST_F(Supervisor, BufferKeepsTheLastHundredLines) {
    auto& s = with_detector("lines150");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    ASSERT_TRUE(logs_eventually([](const auto& l) { return !l.empty() && l.back() == "[Python stdout] [READY]"; }));
    const auto logs = s.get_detector_logs();
    ASSERT_EQ(logs.size(), 100u);
    EXPECT_EQ(logs.front(), "[Python stdout] line 52");  // 51 lines plus the marker pushed out
    EXPECT_EQ(logs[98], "[Python stdout] line 150");
}

TEST_F(Supervisor, PassesAlertAndCappedVolumeInTheSoundsDirectory) {
    struct Case {
        std::string alert;
        std::optional<uint8_t> volume;
        std::string expected;
    };
    // A volume of 150 is capped to 100, a missing volume becomes 75, and 0 is passed unchanged.
    const Case cases[] = {
        {"gentle-chime.mp3", uint8_t{150}, "args: --alert gentle-chime.mp3 --volume 100"},
        {"gentle-chime.mp3", std::nullopt, "args: --alert gentle-chime.mp3 --volume 75"},
        {"silent", uint8_t{0}, "args: --alert silent --volume 0"},
    };
    for (const auto& c : cases) {
        // A fresh supervisor per case, stopped at the end, keeps the next start from being refused
        // as already running.
        auto& s = with_detector("echo_args");
        ASSERT_TRUE(s.start_detector(c.alert, c.volume));
        ASSERT_TRUE(logs_eventually([](const auto& l) { return l.size() >= 3; }));
        const auto logs = s.get_detector_logs();
        EXPECT_EQ(logs[0], "[Python stdout] " + c.expected);
        EXPECT_EQ(logs[1], "[Python stdout] cwd: " + (resources_ / "_up_" / "sounds").native());
        ASSERT_TRUE(s.stop_detector());
    }
    EXPECT_NE(log_text().find("[INFO] Using sounds directory: \"" + (resources_ / "_up_" / "sounds").native() + "\""),
              std::string::npos);
    EXPECT_NE(log_text().find("[INFO] Volume argument: 100"), std::string::npos);
}

TEST_F(Supervisor, TheChosenCameraReachesTheDetectorUnlessASourceIsNamed) {
    // The answers file feeds the camera lookup through MORVO_V4L2_ANSWERS, so no real devices are
    // needed.
    testing::write_text(root_ / "answers.json", R"({"video0": {"card": "Cam A", "caps": 8388608},
                                           "video4": {"card": "Cam A", "caps": 1},
                                           "video6": {"card": "Cam B", "caps": 1}})");
    ::setenv("MORVO_V4L2_ANSWERS", (root_ / "answers.json").c_str(), 1);
    // A named source overrides the chosen camera, as the clip.mp4 step shows, so any inherited
    // value is saved and cleared first.
    const char* named = std::getenv("MORVO_DETECTOR_SOURCE");
    const std::string saved = named ? named : "";
    ::unsetenv("MORVO_DETECTOR_SOURCE");
    const struct {
        std::string camera;
        std::string source;
    } cases[] = {{"/dev/video6", "6"}, {"", "4"}, {"/dev/video9", "4"}, {"/dev/video0", "4"}};
    for (const auto& c : cases) {
        auto& s = with_detector("echo_args");
        ASSERT_TRUE(s.start({"silent", std::nullopt, c.camera}));
        ASSERT_TRUE(logs_eventually([](const auto& l) { return l.size() >= 3; }));
        // echo_args prints the source as its third line.
        EXPECT_EQ(s.get_detector_logs()[2], "[Python stdout] source: " + c.source) << c.camera;
        ASSERT_TRUE(s.stop_detector());
    }
    EXPECT_NE(log_text().find("[WARN] The chosen camera (/dev/video9) is not connected; using Cam A instead"),
              std::string::npos);
    EXPECT_NE(log_text().find("[INFO] Camera: Cam B (/dev/video6)"), std::string::npos);

    ::setenv("MORVO_DETECTOR_SOURCE", "clip.mp4", 1);
    auto& s = with_detector("echo_args");
    ASSERT_TRUE(s.start({"silent", std::nullopt, "/dev/video6"}));
    ASSERT_TRUE(logs_eventually([](const auto& l) { return l.size() >= 3; }));
    EXPECT_EQ(s.get_detector_logs()[2], "[Python stdout] source: clip.mp4");
    ASSERT_TRUE(s.stop_detector());
    ::unsetenv("MORVO_V4L2_ANSWERS");
    // An empty saved value is treated as unset when restoring.
    if (saved.empty()) ::unsetenv("MORVO_DETECTOR_SOURCE");
    else ::setenv("MORVO_DETECTOR_SOURCE", saved.c_str(), 1);
}

TEST_F(Supervisor, SecondStartIsRefusedButClearsTheBuffer) {
    auto& s = with_detector("ready_inline");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    const pid_t pid = running_pid();
    // Waiting for output first means the empty buffer afterwards shows that the second start
    // cleared it, not that nothing had arrived yet.
    ASSERT_TRUE(logs_eventually([](const auto& l) { return !l.empty(); }));
    const auto r = s.start_detector("silent", std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Detector is already running");
    // The refused start left the running child untouched.
    EXPECT_EQ(running_pid(), pid);
    EXPECT_TRUE(s.get_detector_logs().empty());
    EXPECT_EQ(s.get_detector_last_error(), std::nullopt);
    EXPECT_NE(log_text().find("[WARN] Detector is already running, cannot start again"), std::string::npos);
}

TEST_F(Supervisor, StopKillsReapsAndKeepsTheOutput) {
    auto& s = with_detector("ignores_term");
    // Stopping with no child is an error.
    EXPECT_EQ(s.stop_detector().error(), "No detector process is running");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    const pid_t pid = running_pid();
    ASSERT_TRUE(logs_eventually([](const auto& l) { return !l.empty(); }));
    // The stop still succeeds with a fixture that keeps running after the first request; the log
    // shows the process was killed.
    EXPECT_EQ(s.stop_detector().value(), "Detector stopped successfully");
    // gone also proves the child was reaped, not left as a zombie.
    EXPECT_TRUE(gone(pid)) << "the detector is still there or a zombie";
    EXPECT_FALSE(s.get_detector_ready());
    // The buffer keeps the output from before the stop.
    EXPECT_EQ(s.get_detector_logs(), std::vector<std::string>{"[Python stdout] [READY]"});
    EXPECT_FALSE(s.get_detector_status());
    EXPECT_NE(log_text().find("[INFO] Killing Python process with PID: " + std::to_string(pid)), std::string::npos);
}

// The process's stat line, or "" once it is gone. Read with read(2): a process
// that ends between the open and the read fails the read (ESRCH), which a
// stream would throw.
std::string proc_stat(pid_t pid) {
    // Returns "" when the process is gone and its /proc entry no longer opens; 1024 bytes reach
    // well past the state field.
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// Ended: gone, or a zombie waiting for whoever adopted it to collect it.
bool ended(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        const std::string text = proc_stat(pid);
        // The stat line is "pid (comm) state …" and comm may contain parentheses, so the state
        // comes two characters after the last ')'; "Z" marks a zombie.
        if (text.empty() || text.substr(text.rfind(')') + 2, 1) == "Z") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(Supervisor, WhateverTheDetectorStartedEndsWithItOnAStopOrACrash) {
    for (const bool crash : {false, true}) {
        // The fixture reads MORVO_TEST_DIE on the crash pass only; it is unset at the end of each
        // pass.
        if (crash) ::setenv("MORVO_TEST_DIE", "1", 1);
        auto& s = with_detector("leaves_children");
        ASSERT_TRUE(s.start_detector("silent", std::nullopt));
        pid_t helper = -1;
        ASSERT_TRUE(logs_eventually([&](const auto& lines) {
            for (const auto& line : lines)
                if (line.rfind("[Python stdout] helper ", 0) == 0) helper = std::stoi(line.substr(23));
            return helper > 0;
        }));
        if (crash) {
            // Waits up to about two seconds for the status to report the crash.
            for (int i = 0; i < 100 && s.get_detector_status(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(s.get_detector_status());
        } else {
            ASSERT_TRUE(s.stop_detector());
        }
        // The helper is not this process's child, so ended also accepts a zombie waiting for its
        // new parent to collect it.
        EXPECT_TRUE(ended(helper)) << (crash ? "after a crash" : "after a stop");
        ::unsetenv("MORVO_TEST_DIE");
    }
}

TEST_F(Supervisor, StatusReportsALaterDeathWithItsLines) {
    auto& s = with_detector("dies_later");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_FALSE(s.get_detector_status());
    const auto error = s.get_detector_last_error();
    ASSERT_TRUE(error);
    // 768 is the raw wait status of exit code 3 (3 << 8); the message continues with the recent
    // output lines.
    EXPECT_EQ(error->rfind("Detector process has finished with error - status: 768 (exit code 3)\n", 0), 0u) << *error;
    EXPECT_NE(error->find("[Python stderr] lost the camera"), std::string::npos);
    // Found ended: the next start cleans up and runs a new one.
    with_detector("ready_inline");
    // supervisor_ is used rather than s because with_detector destroyed the supervisor that s
    // referred to; state_ still records the ended child.
    ASSERT_TRUE(supervisor_->start_detector("silent", std::nullopt));
}

TEST_F(Supervisor, ADetectorThatDiesOnItsOwnIsCollectedWithoutAStatusQuery) {
    auto& s = with_detector("dies_later");
    ASSERT_TRUE(s.start_detector("beep-warning.mp3", 80));
    const pid_t pid = running_pid();
    // No zombie: the pid is gone within moments of the exit (0.5 s after ready).
    EXPECT_TRUE(gone(pid));
    // The next status query still reports the death as before.
    EXPECT_FALSE(s.get_detector_status());
    const auto error = s.get_detector_last_error();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("Detector process has finished with error - status: 768 (exit code 3)\n", 0), 0u) << *error;
}

TEST_F(Supervisor, ClosingDuringTheStartUpWatchEndsTheStartAtOnce) {
    auto& s = with_detector("silent");  // never ready: the watch would run its 3 s
    // The start runs on another thread because it blocks in the readiness watch while the test
    // shuts the detector down.
    auto start = std::async(std::launch::async, [&s] { return s.start_detector("beep-warning.mp3", 80); });
    pid_t pid = -1;
    // Polls up to about two seconds for the child to be recorded before shutting it down.
    for (int i = 0; i < 200 && pid <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = running_pid();
    }
    ASSERT_GT(pid, 0);
    const auto t0 = Clock::now();
    s.shutdown_detector();
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
    ASSERT_EQ(start.wait_for(std::chrono::milliseconds(1000)), std::future_status::ready);
    const auto r = start.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Detector was stopped while starting");
    EXPECT_TRUE(gone(pid));
    EXPECT_FALSE(s.get_detector_status());
}

TEST_F(Supervisor, StatusAfterADeathWithEmptyBufferLeavesLastErrorAlone) {
    auto& s = with_detector("ready_inline");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    ASSERT_TRUE(logs_eventually([](const auto& l) { return !l.empty(); }));
    // Clearing the buffer directly leaves the death with no lines to report.
    state_.logs->clear();
    ::kill(running_pid(), SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(s.get_detector_status());
    EXPECT_EQ(s.get_detector_last_error(), std::nullopt);
    // 9 is the raw wait status of a process killed by signal 9; with an empty buffer it is logged,
    // but last_error stays unset.
    EXPECT_NE(log_text().find("[ERROR] Detector process has finished with error - status: 9 (killed by signal 9)"),
              std::string::npos);
}

TEST_F(Supervisor, LinesThatAreNotUtf8AreSkipped) {
    auto& s = with_detector("non_utf8");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    ASSERT_TRUE(logs_eventually([](const auto& l) { return l.size() >= 2; }));
    // The invalid line is dropped entirely, not repaired.
    EXPECT_EQ(s.get_detector_logs(),
              (std::vector<std::string>{"[Python stdout] good line", "[Python stdout] [READY]"}));
}

TEST_F(Supervisor, AFloodKeepsTheBufferBoundedAndStopStillWorks) {
    auto& s = with_detector("flood");
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto logs = s.get_detector_logs();
    EXPECT_LE(logs.size(), 100u);
    // Each kept line is at most 64 KiB, plus 20 bytes of room for the stream prefix.
    for (const auto& line : logs) EXPECT_LE(line.size(), 64u * 1024 + 20);
    const pid_t pid = running_pid();
    ASSERT_TRUE(s.stop_detector());
    EXPECT_TRUE(gone(pid));
}

TEST_F(Supervisor, PreviewFramesArriveThroughTheInheritedSocketAndGoWithAStop) {
    auto& s = with_detector("preview_frames");
    ASSERT_TRUE(s.start_detector("silent", 50));
    ASSERT_TRUE(logs_eventually([](const auto& lines) {
        return std::find(lines.begin(), lines.end(), "[Python stdout] frames sent") != lines.end();
    }));
    std::optional<PreviewFrames::Frame> frame;
    // newer_than(n) yields a frame numbered above n; this polls up to about two seconds for one
    // past frame 1.
    for (int i = 0; i < 100 && !(frame = preview_->newer_than(1)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame->jpeg, "frame-2");  // only the latest is kept
    // Asking for anything newer than the latest frame's own number yields nothing.
    EXPECT_FALSE(preview_->newer_than(frame->number));
    ASSERT_TRUE(s.stop_detector());
    // After a stop, even newer_than(0) is empty, so the stop cleared the stored frame.
    EXPECT_FALSE(preview_->newer_than(0));
}

TEST_F(Supervisor, TheRunningExecutableIsNeverACandidate) {
    // A detector-looking file placed in resources_ and declared as the running executable must be
    // skipped.
    const fs::path self = resources_ / "morvo";
    fs::copy_file(fs::path(MORVO_FIXTURES) / "detectors" / "silent", self);
    const fs::path work = root_ / "work";
    fs::create_directories(work);
    // An empty working directory leaves the search nothing else to find, and the error names that
    // directory.
    fs::current_path(work);
    auto& s = supervisor(DetectorLocations{resources_, std::nullopt, self});
    const auto r = s.start_detector("silent", std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Python executable 'morvo' not found. Searched in resource directory and python/dist. "
                         "Current directory: " + fs::current_path().native());
    // A failure to find the executable does not set last_error.
    EXPECT_EQ(s.get_detector_last_error(), std::nullopt);
    EXPECT_NE(log_text().find("[DEBUG] (1) morvo_app_lib: Skipping candidate \"" + self.native() +
                              "\": it is the running application executable"),
              std::string::npos)
        << log_text();
}

TEST_F(Supervisor, FindsADevelopmentBuildThroughTheWorkingDirectory) {
    const fs::path project = root_ / "project";
    fs::create_directories(project / "python/dist/morvo");
    fs::create_directories(project / "ui");
    fs::copy_file(fs::path(MORVO_FIXTURES) / "detectors" / "echo_args", project / "python/dist/morvo/morvo");
    // The search walks up from the working directory and finds python/dist in the project root.
    fs::current_path(project / "ui");  // an ancestor holds it
    auto& s = supervisor(DetectorLocations{});
    ASSERT_TRUE(s.start_detector("silent", std::nullopt));
    EXPECT_NE(log_text().find("[INFO] Using CWD: \"" + (project / "ui").native() + "\""), std::string::npos);
}

}  // namespace morvo
