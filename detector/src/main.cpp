// The detector program: watches the camera, and when fingers stay at the
// mouth plays the alert once and appends a line to the detection log.
//   morvo --alert <file name in the working directory | silent> --volume <0-100>
#include <opencv2/core/utility.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/video_source.h"
#include "files/not_biting_poses.h"
#include "alert_player.h"
#include "detection_log_writer.h"
#include "frame_source.h"
#include "gesture.h"
#include "marked_poses.h"
#include "pipeline.h"
#include "pose.h"
#include "preview_sender.h"
#include "thresholds.h"

namespace fs = std::filesystem;
using namespace morvo::detector;

namespace {

struct Options {
    std::string alert = "silent";
    int volume = 75;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--alert") {
            o.alert = value;
        } else if (key == "--volume") {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (*end || v < 0 || v > 100) return std::nullopt;
            o.volume = static_cast<int>(v);
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// The reason for ending is the last line on standard error, where the app
// looks for it: the program ends at once, before a camera library tearing
// down its threads can print after it.
[[noreturn]] void end_with_reason(const std::string& reason, int status = 1) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: morvo --alert <sound file | silent> --volume <0-100>\n");
        return 2;
    }
    cv::setNumThreads(1);  // light enough to run all day beside other work

    std::unique_ptr<AlertPlayer> player;
    if (options->alert != "silent") {
        if (options->alert.find('/') != std::string::npos) {
            std::fprintf(stderr, "alert refused: %s is not a plain file name\n", options->alert.c_str());
        } else {
            const char* output = env("MORVO_DETECTOR_AUDIO_OUTPUT");
            player = std::make_unique<AlertPlayer>(fs::current_path() / options->alert, options->volume,
                                                   output ? output : "");
        }
    }

    const fs::path models = fs::canonical("/proc/self/exe").parent_path();
    std::optional<Pipeline> pipeline;
    try {
        pipeline.emplace(models);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot load the models in %s: %s\n", models.c_str(), e.what());
        return 1;
    }
    const char* source_name = env("MORVO_DETECTOR_SOURCE");
    FrameSource source(source_name ? source_name : "");
    if (!source.opened())
        end_with_reason(source.open_failure(), source.camera_busy() ? morvo::kCameraUnavailableStatus : 1);
    PreviewSender preview(PreviewSender::fd_from_environment());
    std::printf("watching %s\n", source.description().c_str());

    const fs::path log = detection_log_path();
    // Beside the log: the pose seen at each detection, and those of the
    // detections the user marked "not biting", which hold back an alert in
    // the same pose.
    const fs::path poses_log = log.empty() ? log : log.parent_path() / morvo::kDetectionPosesFileName;
    MarkedPoses marked(log.empty() ? log : log.parent_path() / morvo::kNotBitingPosesFileName);
    std::printf("poses marked not biting: %zu\n", marked.size());
    EventWindow window = alert_window();
    // MORVO_DETECTOR_TRACE prints every analysed frame's verdict (for tuning).
    const bool trace = env("MORVO_DETECTOR_TRACE") != nullptr;
    std::optional<FrameSource::Clock::time_point> last_analysed;
    bool ready = false, face_seen = false;
    cv::Mat frame;
    FrameSource::Clock::time_point when;
    while (source.next(when)) {
        const bool due = analysis_due(*pipeline, window, last_analysed, when);
        if (!due && !preview.due(when)) continue;
        if (!source.retrieve(frame)) continue;
        if (!ready) {
            std::printf("[READY]\n");
            ready = true;
        }
        preview.offer(frame, when);
        if (!due) continue;
        last_analysed = when;
        const FrameVerdict v = pipeline->analyse(frame, when);
        if (trace)
            std::printf("frame t=%.2fs face=%d hand=%d ratio=%.2f lips_not_skin=%.2f at_mouth=%d\n",
                        source.seconds_at(when), v.face, v.hand, v.distance_ratio, v.lips_not_skin, v.at_mouth);
        if (v.face != face_seen) {
            std::printf(v.face ? "face found\n" : "face lost\n");
            face_seen = v.face;
        }
        if (const auto event = window.add(when, v.at_mouth)) {
            if (v.pose) {
                if (const float apart = marked.nearest(*v.pose); apart <= Thresholds::kMarkedPoseReach) {
                    std::printf("held back: like a pose marked not biting (%.2f face widths apart)\n", apart);
                    continue;
                }
            }
            char text[96];
            std::snprintf(text, sizeof text, "score=%.2f duration=%.1fs", event->share,
                          event->duration.count() / 1000.0);
            const std::time_t now = std::time(nullptr);
            if (!append_detection_line(log, detection_line(now, text)))
                std::fprintf(stderr, "cannot write %s\n", log.c_str());
            if (v.pose && !append_detection_line(poses_log, detection_line(now, pose_text(*v.pose))))
                std::fprintf(stderr, "cannot write %s\n", poses_log.c_str());
            if (trace) std::printf("detection at t=%.2fs: %s\n", source.seconds_at(when), text);
            else std::printf("detection: %s\n", text);
            if (player) player->play();
        }
    }
    if (!source.recorded()) {
        // A live source that stops watches nothing: say why and end, so the
        // app reports it instead of showing a session that sees nothing.
        std::printf("camera stopped\n");
        // A camera taken by another program (or unplugged) may come back.
        end_with_reason(source.stop_reason(), source.is_camera() ? morvo::kCameraUnavailableStatus : 1);
    }
    // A recording has ended: run until killed, as the contract says.
    std::printf("end of recording\n");
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
