// Detector evaluation on real footage: runs the detector's own pipeline and
// event rule over each clip of the shared footage (as the program runs a
// recorded source: frames at their media time, analysed at its pace), and
// prints each clip's alerts, then per kind of clip the minutes, the false
// alarms and false alarms per hour, and which labelled hand events fired.
// With --mark clip@seconds, the alert nearest that time is marked "not
// biting" (as the user would) and the same is printed again for a detector
// holding back alerts near the marked poses, with each alert's distance.
//   cmake --build build --target bench && build/bench/footage_eval [--mark clip@seconds ...] [clip ...]
// The footage is read from ../shared/footage beside the repository (or
// MORVO_FOOTAGE); it is never copied.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// A hand event of the footage's labels: an alert within [from, to] is right
// (or allowed, when optional); any other alert is a false alarm.
struct Labelled {
    std::string clip;
    double from, to;
    bool optional;
    const char* what;
};
// An alert comes up to a second after the contact began (the event window).
const Labelled kLabels[] = {
    {"rw_webcam", 8.0, 10.0, false, "knuckles and fingers pressed to the mouth"},
    {"rw_webcam", 43.0, 44.6, true, "fingers touch the mouth for half a second"},
    {"hg_face", 20.8, 35.0, false, "both hands over the mouth and nose"},
};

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

// Each clip's alerts, then per kind of clip the false alarms, then the labelled events.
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
        for (const auto& [t, pose] : found->second) {
            const Labelled* label = nullptr;
            for (const auto& l : kLabels)
                if (l.clip == clip.id && t >= l.from && t <= l.to) label = &l;
            char text[64];
            std::snprintf(text, sizeof text, " %.1fs%s", t, label ? (label->optional ? " (optional)" : " (right)") : " (FALSE)");
            line += text;
            if (label) fired[label]++;
            else tally.false_alarms++;
        }
        std::printf("%-12s %-13s %5.1fs  alerts:%s\n", clip.id.c_str(), clip.kind.c_str(), clip.seconds,
                    found->second.empty() ? " none" : line.c_str());
    }

    std::printf("\n| kind | clips | minutes | false alarms | per hour |\n|---|---|---|---|---|\n");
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
    for (const auto& l : kLabels) {
        if (!alerts.count(l.clip)) continue;
        std::printf("%s %.1f-%.1f s, %s (%s): %s\n", l.clip.c_str(), l.from, l.to, l.what,
                    l.optional ? "optional" : "must fire", fired[&l] ? "fired" : "did not fire");
    }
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto at = arg.find('@');
        if (arg == "--mark" && i + 1 < argc && std::string(argv[i + 1]).find('@') != std::string::npos) {
            const std::string mark = argv[++i];
            marks.emplace_back(mark.substr(0, mark.find('@')), std::atof(mark.c_str() + mark.find('@') + 1));
        } else if (at == std::string::npos && arg.rfind("--", 0) != 0) {
            only.insert(arg);
        } else {
            std::fprintf(stderr, "usage: footage_eval [--mark clip@seconds ...] [clip ...]\n");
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
