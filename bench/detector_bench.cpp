// Detector benchmark: analysis time per frame, CPU share of one core at the
// working frame rate, and the delay from the first frame with fingers at the
// mouth to the alert, on the clip of demo photos (without, with, without);
// then the analysis cost with no face, a face alone, a hand at the mouth and a
// hand beside the face (averaged over frames of the evaluation set).
//   cmake --build build --target bench && build/bench/detector_bench
// The whole program is also run for 10 s on the clips paced in real time
// (the demo clip; a hand at the mouth all the time; a face alone), and
// its CPU time read from /proc; then on 30 fps MJPEG, as a webcam delivers
// it, with nobody, a face alone and a hand at the mouth all the time, beside
// the cost of only decoding and converting every frame of that source.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "eval_set.h"
#include "gesture.h"
#include "photo_clip.h"
#include "pipeline.h"

namespace fs = std::filesystem;
using namespace morvo::detector;
using Clock = std::chrono::steady_clock;

namespace {

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(s.substr(s.rfind(')') + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / sysconf(_SC_CLK_TCK);
}

}  // namespace

// CPU share of one core of the detector on the source, paced in real time,
// over 10 s after its models have loaded; with the preview socket handed to
// it and read as the app reads it when preview is set.
double program_cpu_share(const fs::path& detector, const std::string& source, bool preview) {
    const fs::path home = fs::temp_directory_path() / "morvo-bench-home";
    fs::create_directories(home);
    int sv[2] = {-1, -1};
    if (preview && socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv) != 0) return -1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("MORVO_DETECTOR_SOURCE", source.c_str(), 1);
        if (preview) {
            dup2(sv[1], 3);
            setenv("MORVO_PREVIEW_FD", "3", 1);
        }
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(detector.c_str(), detector.c_str(), "--alert", "silent", "--volume", "50", nullptr);
        _exit(127);
    }
    std::atomic<int> frames{0};
    std::thread reader;
    if (preview) {
        close(sv[1]);
        reader = std::thread([fd = sv[0], &frames] {
            std::vector<char> buffer(1 << 20);
            while (recv(fd, buffer.data(), buffer.size(), 0) > 0) ++frames;
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // models loaded
    const double cpu0 = cpu_seconds(pid);
    const int frames0 = frames;
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = cpu_seconds(pid) - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const int sent = frames - frames0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (preview) {
        reader.join();
        close(sv[0]);
        std::printf("preview: %.1f frames/s handed over\n", sent / wall);
    }
    fs::remove_all(home);
    return 100 * cpu / wall;
}

// CPU share of one core of decoding and converting the source's frames as the
// program's source does, and nothing else: this program again, run with
// --decode-only, over 10 s after it started.
double decode_cpu_share(const std::string& source) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "detector_bench", "--decode-only", source.c_str(), nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu0 = cpu_seconds(pid);
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = cpu_seconds(pid) - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 100 * cpu / wall;
}

// A room with nobody in it: a textured picture without a face or a hand.
cv::Mat empty_room() {
    cv::Mat room(480, 640, CV_8UC3);
    cv::randn(room, cv::Scalar(110, 100, 90), cv::Scalar(40, 40, 40));
    cv::GaussianBlur(room, room, cv::Size(0, 0), 3);
    return room;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--decode-only") {
        cv::VideoCapture capture(argv[2], cv::CAP_GSTREAMER);
        for (cv::Mat frame; capture.read(frame);) {
        }
        return 0;
    }
    const fs::path photos = MORVO_TEST_PHOTOS, detector = MORVO_DETECTOR_BINARY;
    if (!fs::exists(photos / "sample2.jpg")) {
        std::fprintf(stderr, "photos missing: run tests/detector/fetch-photos %s\n", photos.c_str());
        return 1;
    }
    const auto scenes = morvo::testing::photo_scenes(photos);
    constexpr int kFps = 15, kSecondsPerScene = 3;

    // In process: analyse the clip's frames at the working rate.
    cv::setNumThreads(1);
    Pipeline pipeline(detector.parent_path());
    EventWindow window = alert_window();
    const auto t0 = Clock::time_point{};
    std::vector<double> ms;
    std::optional<double> first_at_mouth, alert_at;
    std::optional<Clock::time_point> last_analysed;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < kFps * kSecondsPerScene; ++i) {
            const double t = (s * kFps * kSecondsPerScene + i) / static_cast<double>(kFps);
            const auto when = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t));
            if (last_analysed && when - *last_analysed < pipeline.frame_gap()) continue;
            last_analysed = when;
            const auto start = Clock::now();
            const FrameVerdict v = pipeline.analyse(scenes[s].frame, when);
            const auto event = window.add(when, v.at_mouth);
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ms.push_back(took);
            if (v.at_mouth && !first_at_mouth) first_at_mouth = t;
            if (event && !alert_at) alert_at = t + took / 1000;
        }
    std::sort(ms.begin(), ms.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    const double clip_seconds = 3.0 * kSecondsPerScene;
    std::printf("analysis: %zu frames, mean %.1f ms, p95 %.1f ms per frame -> %.1f %% of one core\n", ms.size(), mean,
                ms[ms.size() * 95 / 100], mean * ms.size() / clip_seconds / 10);
    if (first_at_mouth && alert_at)
        std::printf("alert %.0f ms after the first frame with fingers at the mouth (goal <= 1000)\n",
                    (*alert_at - *first_at_mouth) * 1000);
    else
        std::printf("no alert on the clip\n");

    // Per frame cost by what is in view, over frames of the evaluation set
    // (how often a followed hand is lost, and so searched for, varies from
    // one frame to the next), each held for a few seconds.
    using morvo::evaluation::Clip;
    const auto clips = morvo::evaluation::build_set(photos, detector.parent_path(), {.distances = false, .max_faces = 2, .only = {}, .retakes = 0});
    auto frames_where = [&clips](auto keep) {
        std::vector<cv::Mat> frames;
        for (const auto& c : clips)
            if (keep(c)) frames.push_back(c.frame);
        return frames;
    };
    const std::vector<std::pair<const char*, std::vector<cv::Mat>>> views = {
        {"no face", {cv::Mat(480, 640, CV_8UC3, cv::Scalar(60, 70, 80))}},
        {"a face alone", frames_where([](const Clip& c) { return c.name.ends_with(" alone"); })},
        {"a hand at the mouth (biting)",
         frames_where([](const Clip& c) { return c.label == morvo::evaluation::Label::kBiting; })},
        {"a hand raised beside the face",
         frames_where([](const Clip& c) { return c.category == "hand raised beside the face"; })},
    };
    constexpr auto kSpan = std::chrono::seconds(5);
    for (const auto& [what, frames] : views) {
        double total = 0;
        int analysed = 0;
        for (const auto& frame : frames) {
            Pipeline p(detector.parent_path());
            for (auto when = t0; when - t0 < kSpan; when += p.frame_gap(), ++analysed) {
                const auto start = Clock::now();
                p.analyse(frame, when);
                total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
        const double span_ms = std::chrono::duration<double, std::milli>(kSpan).count() * frames.size();
        std::printf("analysis with %s (%zu frames, %.0f s each): %.1f analysed a second, mean %.1f ms -> %.1f %% of "
                    "one core\n",
                    what, frames.size(), std::chrono::duration<double>(kSpan).count(), analysed * 1000 / span_ms,
                    total / analysed, total / span_ms * 100);
    }

    // The whole program on the clips paced in real time.
    const fs::path clip = fs::temp_directory_path() / "morvo-bench-clip.avi";
    morvo::testing::write_clip(clip, scenes, kFps, kSecondsPerScene, 2);
    const std::string source = "filesrc location=" + clip.string() +
                               " ! avidemux ! jpegdec ! videoconvert ! video/x-raw,format=BGR ! appsink sync=true";
    const double plain = program_cpu_share(detector, source, false);
    const double with_preview = program_cpu_share(detector, source, true);
    morvo::testing::write_clip(clip, {{views[2].second.front(), true}}, kFps, 14);
    const double hand_in_view = program_cpu_share(detector, source, false);
    morvo::testing::write_clip(clip, {{views[1].second.front(), false}}, kFps, 14);
    const double face_alone = program_cpu_share(detector, source, false);

    // As a webcam delivers it: MJPEG at 30 frames a second, either decoded
    // in the pipeline (every frame) or handed over as JPEG and decoded by the
    // program when it uses the frame (as the camera's own source does).
    constexpr int kWebcamFps = 30;
    const std::string paced = "filesrc location=" + clip.string() + " ! avidemux ! identity sync=true";
    const std::string every_frame = paced + " ! jpegdec ! videoconvert ! video/x-raw,format=BGR ! appsink";
    const std::string as_jpeg = paced + " ! image/jpeg ! appsink";
    struct Case {
        const char* what;
        cv::Mat frame;
        bool at_mouth;
        const char* goal;
    };
    const Case cases[] = {{"nobody in front of the camera", empty_room(), false, "2"},
                          {"a face alone", views[1].second.front(), false, "5"},
                          {"a hand at the mouth all the time", views[2].second.front(), true, "12"}};
    struct Shares {
        double every_frame, as_jpeg;
    };
    std::vector<std::pair<const Case*, Shares>> webcam_shares;
    double decoding = 0;
    for (const auto& c : cases) {
        morvo::testing::write_clip(clip, {{c.frame, c.at_mouth}}, kWebcamFps, 14);
        if (&c == &cases[0]) decoding = decode_cpu_share(every_frame);
        webcam_shares.emplace_back(&c, Shares{program_cpu_share(detector, every_frame, false),
                                              program_cpu_share(detector, as_jpeg, false)});
    }
    fs::remove(clip);
    std::printf("program: %.1f %% of one core over 10 s of real-time video, decoding included (goal <= 15)\n", plain);
    std::printf("program with the camera preview read by the app: %.1f %% of one core (goal <= 15)\n", with_preview);
    std::printf("program with a hand at the mouth all the time: %.1f %% of one core (goal <= 15)\n", hand_in_view);
    std::printf("program with a face alone all the time: %.1f %% of one core (goal <= 8)\n", face_alone);
    std::printf("30 fps 640x480 MJPEG paced in real time (as a webcam), decoding included:\n");
    std::printf("  only decoding and converting every frame: %.1f %% of one core\n", decoding);
    for (const auto& [c, share] : webcam_shares)
        std::printf("  program, %s: %.1f %% of one core with the frames handed over as JPEG (goal <= %s); "
                    "%.1f %% with every frame decoded before it\n",
                    c->what, share.as_jpeg, c->goal, share.every_frame);
    return 0;
}
