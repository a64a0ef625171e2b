// The detector program end to end on recorded input: a clip made of real
// photos (without, with, without a finger at the mouth) gives exactly one
// detection line, its pose and one alert, and nothing but a "held back" once
// that pose is marked; a test pattern gives none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "photo_clip.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPhotos = MORVO_TEST_PHOTOS;
const fs::path kDetector = MORVO_DETECTOR_BINARY;

// A file that cannot be opened gives an empty string, so polling before the child has created its
// output is harmless.
std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DetectorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer of tmpl.
        std::string tmpl = (fs::temp_directory_path() / "morvo-detector-XXXXXX").native();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "sounds");
        // The child runs from this directory, so the plain name passed as --alert names this copy.
        fs::copy_file(fs::path(MORVO_SOUNDS) / "beep-warning.mp3", root_ / "sounds" / "beep-warning.mp3");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the detector on source until it prints `until`, then kills it.
    std::string run(const std::string& source, const std::string& alert, const std::string& until) {
        const fs::path out = root_ / "stdout.txt";
        const pid_t pid = fork();
        // In the child: the environment and working directory are changed only there, and the test
        // process keeps its own HOME.
        if (pid == 0) {
            setenv("HOME", (root_ / "home").c_str(), 1);
            setenv("MORVO_DETECTOR_SOURCE", source.c_str(), 1);
            // The alert goes to a WAV file, which the test can check afterwards.
            setenv("MORVO_DETECTOR_AUDIO_OUTPUT", ("wav:" + (root_ / "alert.wav").native()).c_str(), 1);
            // _exit rather than exit, so the child does not run the test process's exit handlers;
            // 126 marks a setup failure, 127 a failed exec.
            if (chdir((root_ / "sounds").c_str()) != 0) _exit(126);
            FILE* f = freopen(out.c_str(), "w", stdout);
            if (!f) _exit(126);
            // execl returns only on failure.
            execl(kDetector.c_str(), kDetector.c_str(), "--alert", alert.c_str(), "--volume", "60", nullptr);
            _exit(127);
        }
        std::string text;
        // Polled every 100 ms for up to 600 rounds, 60 seconds; if `until` never appears, the
        // child is still killed and its output returned, so the assertions can show it.
        for (int i = 0; i < 600 && text.find(until) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            text = read_all(out);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a playback may still be finishing
        // waitpid reaps the killed child before its output is read one last time.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return read_all(out);
    }
    // Where the detector keeps its data under the temporary HOME.
    fs::path data_file(const char* name) const { return root_ / "home" / "Library" / "Application Support" / "Morvo" / name; }
    std::string detection_log() const { return read_all(data_file("morvo_detections.log")); }

    fs::path root_;
};

TEST_F(DetectorProgram, AFingerAtTheMouthGivesOneDetectionAndOneAlertUntilItsPoseIsMarked) {
    const fs::path clip = root_ / "clip.avi";
    morvo::testing::write_clip(clip, morvo::testing::photo_scenes(kPhotos), 15, 3);
    ASSERT_GT(fs::file_size(clip), 0u);

    const std::string out = run(clip.string(), "beep-warning.mp3", "end of recording");
    ASSERT_NE(out.find("[READY]"), std::string::npos) << out;
    ASSERT_NE(out.find("end of recording"), std::string::npos) << out;
    const std::string log = detection_log();
    // regex_match must cover the whole log, so it passes only for exactly one line: a timestamp,
    // then text with no '#'.
    const std::regex line("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [^\n#]*\n");
    EXPECT_TRUE(std::regex_match(log, line)) << log;
    size_t played = 0;
    // Each search starts one past the last match, so every "alert played" is counted once.
    for (size_t p = out.find("alert played"); p != std::string::npos; p = out.find("alert played", p + 1)) ++played;
    EXPECT_EQ(played, 1u) << out;
    // A WAV header alone is 44 bytes, so anything larger holds samples.
    EXPECT_GT(fs::file_size(root_ / "alert.wav"), 44u);

    // Its pose, under the same timestamp, is numbers only.
    const std::string poses = read_all(data_file("morvo_detection_poses.log"));
    // The first 20 characters are "YYYY-MM-DD HH:MM:SS " (19 characters and a space), which both
    // logs must share.
    EXPECT_EQ(poses.substr(0, 20), log.substr(0, 20));
    // The timestamp, then 42 numbers with three decimals each, separated by single spaces.
    EXPECT_TRUE(std::regex_match(poses, std::regex("[-0-9: ]{20}(-?\\d+\\.\\d{3} ){41}-?\\d+\\.\\d{3}\n"))) << poses;

    // Marked "not biting", the same pose is held back: no line, no alert.
    std::ofstream(data_file("morvo_not_biting_poses.log")) << poses;
    // Both outputs of the first run are removed, so anything found afterwards comes from the
    // rerun.
    fs::remove(data_file("morvo_detections.log"));
    fs::remove(root_ / "alert.wav");
    const std::string again = run(clip.string(), "beep-warning.mp3", "end of recording");
    EXPECT_NE(again.find("poses marked not biting: 1"), std::string::npos) << again;
    EXPECT_NE(again.find("held back: like a pose marked not biting ("), std::string::npos) << again;
    EXPECT_EQ(again.find("alert played"), std::string::npos) << again;
    EXPECT_EQ(detection_log(), "");
    EXPECT_FALSE(fs::exists(root_ / "alert.wav"));
}

TEST_F(DetectorProgram, ATestPatternGivesNoDetection) {
    // A GStreamer source of 60 synthetic frames at 30 fps, two seconds, with the alert silent; the
    // run waits for "camera stopped".
    const std::string out =
        run("videotestsrc num-buffers=60 ! video/x-raw,width=640,height=480,framerate=30/1 ! videoconvert ! appsink",
            "silent", "camera stopped");
    ASSERT_NE(out.find("[READY]"), std::string::npos) << out;
    EXPECT_EQ(detection_log(), "");
}

TEST_F(DetectorProgram, AnAlertWithAPathIsRefused) {
    const fs::path stderr_file = root_ / "stderr.txt";
    // Run through the shell, with timeout capping the detector at 5 seconds and stderr saved to a
    // file.
    const std::string cmd = "cd '" + (root_ / "sounds").native() + "' && HOME='" + (root_ / "home").native() +
                            "' MORVO_DETECTOR_SOURCE='videotestsrc num-buffers=5 ! videoconvert ! appsink' timeout 5 '" +
                            kDetector.native() + "' --alert ../secret.mp3 --volume 50 2>'" + stderr_file.native() +
                            "' >/dev/null";
    // Only checks that the shell ran: the detector's exit status is not checked, and the refusal
    // is read from stderr instead.
    ASSERT_NE(std::system(cmd.c_str()), -1);
    EXPECT_NE(read_all(stderr_file).find("alert refused: ../secret.mp3 is not a plain file name"), std::string::npos);
}

}  // namespace
