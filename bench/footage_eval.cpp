// Detector evaluation on real footage: runs the detector's own pipeline and
// event rule over each clip of the shared footage (as the program runs a
// recorded source: frames at their media time, analysed at its pace), and
// prints each clip's alerts (media time), then per kind of clip the minutes,
// the false alarms and false alarms per hour, and which labelled events
// fired: hands at the mouth that must, and drinking, smoking, objects held
// up and hands elsewhere that must not.
// With --poses, the hand's joints against the lips at each alert follow.
// With --frames DIR, the frame of each alert is written there as
// CLIP_SECONDS.jpg, to look at what fired.
// With --mark clip@seconds, the alert nearest that time is marked "not
// biting" (as the user would) and the same is printed again for a detector
// holding back alerts near the marked poses, with each alert's distance.
//   cmake --build build --target bench && build/bench/footage_eval [--poses] [--frames DIR]
//                                            [--mark clip@seconds ...] [clip ...]
// The footage is read from ../shared/footage beside the repository (or
// MORVO_FOOTAGE); it is never copied.
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eval_run.h"
#include "thresholds.h"

namespace fs = std::filesystem;
using morvo::detector::Pipeline;
using morvo::evaluation::footage_alerts;
using morvo::evaluation::without_marked;

namespace {

struct Clip {
    std::string id, file, kind;
    double seconds = 0;
};

// A labelled event of the footage: a hand at the mouth, where an alert is
// right (or allowed, when optional), or something else at or near the face,
// where an alert is wrong. Any alert outside every label is a false alarm too.
enum class Verdict { kRight, kOptional, kWrong };
struct Labelled {
    std::string clip;
    double from, to;  // media time of the contact, in seconds
    Verdict verdict;
    const char* kind;
    const char* what;
};
// An alert comes up to a second after the contact began (the event window).
constexpr double kAlertDelay = 1.0;
constexpr double kWholeClip = 1e9;
const Labelled kLabels[] = {
    {"rw_webcam", 8.0, 9.0, Verdict::kRight, "biting", "knuckles and fingers pressed to the mouth"},
    {"rw_webcam", 43.0, 43.6, Verdict::kOptional, "biting", "fingers touch the mouth for half a second"},
    {"hg_face", 20.8, 34.0, Verdict::kRight, "biting", "both hands over the mouth and nose"},
    {"ab_cover2", 0.3, 2.7, Verdict::kRight, "biting", "a bent finger and knuckles on the lower lip"},
    // The hand stays over the face, rubbing the eyes, until about 11.5 s.
    {"ab_cover2", 6.8, 11.5, Verdict::kRight, "biting", "the palm over nose and mouth"},
    {"ab_cover3", 0.0, 4.6, Verdict::kRight, "biting", "a fist held with the knuckles at the mouth"},
    {"ab_cover3", 5.5, 8.5, Verdict::kRight, "biting", "the palm flat over the mouth and nose"},
    {"ab_cover3", 9.0, 12.3, Verdict::kWrong, "hand elsewhere", "a hand on the forehead"},
    {"hz_v1", 8.0, 10.0, Verdict::kWrong, "hand elsewhere", "a fist beside the head, a finger rubbing an eye"},
    {"ab_onehand1", 0.0, kWholeClip, Verdict::kWrong, "hand elsewhere", "a hand on top of the head"},
    {"ms_face", 0.0, kWholeClip, Verdict::kWrong, "hand elsewhere", "hands raised beside the head"},
    {"ab_eat2", 2.5, 4.1, Verdict::kWrong, "drinking", "a can at the lips"},
    {"ab_eat2", 5.3, 6.7, Verdict::kWrong, "drinking", "a can at the lips"},
    {"ab_eat2", 7.8, 11.2, Verdict::kWrong, "drinking", "a can at the lips"},
    {"sv_smoking", 0.5, 1.6, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"sv_smoking", 3.0, 4.3, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"sv_smoking", 4.8, 5.6, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"sv_smoking", 8.0, 8.5, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"sv_smoking", 16.5, 17.3, Verdict::kWrong, "smoking", "lighting a cigarette with cupped hands"},
    {"sv_smoking", 17.5, 18.3, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"sv_smoking", 22.8, 23.9, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"hc_girl", 0.0, 0.8, Verdict::kWrong, "smoking", "lighting a cigarette"},
    {"hc_girl", 0.9, 1.4, Verdict::kWrong, "smoking", "a cigarette held at the lips"},
    {"lp_d12", 0.0, kWholeClip, Verdict::kWrong, "object held up", "a pen near the chin"},
    {"pr_face", 0.0, kWholeClip, Verdict::kWrong, "object held up", "a photo held up beside the face"},
    {"pr_people", 0.0, kWholeClip, Verdict::kWrong, "object held up", "a phone held up before the face"},
};

bool covers(const Labelled& l, double t) { return t >= l.from && t <= l.to + kAlertDelay; }

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) {
        const auto a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    return out;
}

// The clips table of the footage's README: id, file, ..., duration, ..., kind.
std::vector<Clip> read_clips(const fs::path& readme) {
    std::ifstream in(readme);
    std::vector<Clip> clips;
    std::string line;
    bool in_table = false;
    while (std::getline(in, line)) {
        if (line.rfind("| id | file |", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table || line.rfind("|---", 0) == 0) continue;
        if (line.rfind("|", 0) != 0) break;
        const auto c = cells(line);
        if (c.size() < 8) continue;
        clips.push_back({c[0], c[1], c[7], std::atof(c[4].c_str())});
    }
    return clips;
}

using Alerts = std::map<std::string, std::vector<morvo::evaluation::Alert>>;  // by clip id

// Each clip's alerts, then per kind of clip the false alarms, then the
// labelled events and, per kind of event, how many fired.
void report(const std::vector<Clip>& clips, const Alerts& alerts) {
    struct Tally {
        double seconds = 0;
        int false_alarms = 0, clips = 0;
    };
    std::map<std::string, Tally> by_kind;
    std::map<const Labelled*, int> fired;
    for (const auto& clip : clips) {
        const auto found = alerts.find(clip.id);
        if (found == alerts.end()) continue;
        Tally& tally = by_kind[clip.kind];
        tally.seconds += clip.seconds;
        tally.clips++;
        std::string line;
        for (const auto& alert : found->second) {
            const double t = alert.seconds;
            // A right label wins over a wrong one it overlaps.
            const Labelled* label = nullptr;
            for (const auto& l : kLabels)
                if (l.clip == clip.id && covers(l, t) && (!label || label->verdict == Verdict::kWrong)) label = &l;
            const bool right = label && label->verdict != Verdict::kWrong;
            const std::string verdict = !label                                ? "FALSE"
                                        : label->verdict == Verdict::kOptional ? "optional"
                                        : right                               ? "right"
                                                                              : std::string("FALSE: ") + label->kind;
            char text[32];
            std::snprintf(text, sizeof text, " %.1fs", t);
            line += text + (" (" + verdict + ")");
            if (label) fired[label]++;
            if (!right) tally.false_alarms++;
        }
        std::printf("%-12s %-13s %5.1fs  alerts:%s\n", clip.id.c_str(), clip.kind.c_str(), clip.seconds,
                    found->second.empty() ? " none" : line.c_str());
    }

    std::printf("\n| kind of clip | clips | minutes | false alarms | per hour |\n|---|---|---|---|---|\n");
    Tally all;
    for (const auto& [kind, t] : by_kind) {
        std::printf("| %s | %d | %.1f | %d | %.1f |\n", kind.c_str(), t.clips, t.seconds / 60, t.false_alarms,
                    t.false_alarms * 3600.0 / t.seconds);
        all.seconds += t.seconds;
        all.clips += t.clips;
        all.false_alarms += t.false_alarms;
    }
    std::printf("| all | %d | %.1f | %d | %.1f |\n\n", all.clips, all.seconds / 60, all.false_alarms,
                all.false_alarms * 3600.0 / all.seconds);

    // A right event inside the cooldown of an alert for an earlier one is
    // covered by it: one alert is enough. A wrong one there says nothing.
    auto covered = [&](const Labelled& l) {
        const auto found = alerts.find(l.clip);
        for (const auto& a : found->second)
            if (a.seconds <= l.from && l.from - a.seconds < std::chrono::duration<double>(
                                                                 morvo::detector::Thresholds::kCooldown).count())
                return true;
        return false;
    };
    struct EventTally {
        int events = 0, fired = 0;
    };
    std::map<std::string, EventTally> by_event;
    for (const auto& l : kLabels) {
        if (!alerts.count(l.clip)) continue;
        const bool did = fired[&l] > 0;
        const char* verdict = l.verdict == Verdict::kRight ? "must fire" : l.verdict == Verdict::kOptional ? "optional" : "wrong";
        const char* outcome = did                                          ? "fired"
                              : l.verdict == Verdict::kRight && covered(l) ? "covered by the alert before it"
                              : l.verdict != Verdict::kWrong               ? "did not fire"
                              : covered(l)                                 ? "quiet (inside the cooldown of an alert)"
                                                                           : "quiet";
        char when[32];
        if (l.to == kWholeClip) std::snprintf(when, sizeof when, "whole clip");
        else std::snprintf(when, sizeof when, "%.1f-%.1f s", l.from, l.to);
        std::printf("%s %s, %s (%s): %s\n", l.clip.c_str(), when, l.what, verdict, outcome);
        if (l.verdict == Verdict::kOptional) continue;
        EventTally& e = by_event[std::string(l.kind) + (l.verdict == Verdict::kRight ? " (must fire)" : " (wrong)")];
        e.events++;
        e.fired += did || (l.verdict == Verdict::kRight && covered(l));
    }
    std::printf("\n| kind of event | events | fired |\n|---|---|---|\n");
    for (const auto& [kind, e] : by_event) std::printf("| %s | %d | %d |\n", kind.c_str(), e.events, e.fired);
}

}  // namespace

int main(int argc, char** argv) {
    const char* from_env = std::getenv("MORVO_FOOTAGE");
    const fs::path footage = from_env && *from_env ? fs::path(from_env) : fs::path(MORVO_FOOTAGE);
    const auto clips = read_clips(footage / "README.md");
    if (clips.empty()) {
        std::fprintf(stderr, "no clips listed in %s\n", (footage / "README.md").c_str());
        return 1;
    }
    std::set<std::string> only;
    std::vector<std::pair<std::string, double>> marks;
    bool print_poses = false;
    std::optional<fs::path> frames;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto at = arg.find('@');
        if (arg == "--poses") {
            print_poses = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = argv[++i];
        } else if (arg == "--mark" && i + 1 < argc && std::string(argv[i + 1]).find('@') != std::string::npos) {
            const std::string mark = argv[++i];
            marks.emplace_back(mark.substr(0, mark.find('@')), std::atof(mark.c_str() + mark.find('@') + 1));
        } else if (at == std::string::npos && arg.rfind("--", 0) != 0) {
            only.insert(arg);
        } else {
            std::fprintf(stderr, "usage: footage_eval [--poses] [--frames DIR] [--mark clip@seconds ...] [clip ...]\n");
            return 2;
        }
    }
    const Pipeline fresh(fs::path(MORVO_DETECTOR_BINARY).parent_path());

    Alerts alerts;
    for (const auto& clip : clips) {
        if (!only.empty() && !only.count(clip.id)) continue;
        alerts[clip.id] = footage_alerts(footage / clip.file, fresh);
        std::fprintf(stderr, "%s done\n", clip.id.c_str());
    }
    report(clips, alerts);
    if (print_poses) {
        std::printf("\nthe hand against the lips at each alert (joints x y in face widths):\n");
        for (const auto& [id, found] : alerts)
            for (const auto& a : found)
                if (a.pose) std::printf("%s %.1f %s\n", id.c_str(), a.seconds, morvo::detector::pose_text(*a.pose).c_str());
    }
    if (frames) {
        fs::create_directories(*frames);
        for (const auto& [id, found] : alerts)
            for (const auto& a : found) {
                char name[64];
                std::snprintf(name, sizeof name, "%s_%.1f.jpg", id.c_str(), a.seconds);
                cv::imwrite((*frames / name).string(), a.frame);
            }
    }
    if (marks.empty()) return 0;

    // The alerts the user would mark "not biting", and the replay with them.
    std::vector<morvo::detector::Pose> marked;
    for (const auto& [id, seconds] : marks) {
        const morvo::evaluation::Alert* nearest = nullptr;
        const auto off = [&](const morvo::evaluation::Alert& a) { return std::abs(a.seconds - seconds); };
        for (const auto& a : alerts[id])
            if (a.pose && off(a) <= 1 && (!nearest || off(a) < off(*nearest))) nearest = &a;
        if (!nearest) {
            std::fprintf(stderr, "no alert in %s near %.1f s to mark\n", id.c_str(), seconds);
            return 1;
        }
        marked.push_back(*nearest->pose);
        std::printf("\nmarked \"not biting\": %s %.1f s\n", id.c_str(), nearest->seconds);
    }
    Alerts replayed;
    for (const auto& [id, found] : alerts) {
        replayed[id] = without_marked(found, marked);
        for (const auto& a : found) {
            if (!a.pose) continue;
            const float apart = morvo::detector::nearest_pose_distance(*a.pose, marked);
            std::printf("  %s %.1f s: %.3f face widths from the nearest marked pose%s\n", id.c_str(), a.seconds, apart,
                        apart <= morvo::detector::Thresholds::kMarkedPoseReach ? " (held back)" : "");
        }
    }
    std::printf("\nreplayed with %zu marked:\n", marked.size());
    report(clips, replayed);
    return 0;
}
