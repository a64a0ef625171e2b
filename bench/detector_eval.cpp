// Detector evaluation: runs the detector's own pipeline and event rule over
// the labelled set of real faces with a real hand pasted in each pose (see
// tests/detector/eval_set.h), each frame held for 2 s, and prints what fired
// per category, overall precision, recall and F1, how far away faces are
// found, and what marking false alarms "not biting" costs: for choices of
// --marks N of them (5 by default), the bites and false alarms that a
// detector holding back alerts near the marked poses still fires.
//   cmake --build build --target bench && build/bench/detector_eval [--quick] [--list] [--save DIR] [--marks N]
//                                                                  [--retakes N]
// --quick: four faces; --list: every clip; --save: the frames as JPEG files;
// --retakes: how often each false alarm is taken again (10).
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "eval_run.h"
#include "eval_set.h"
#include "thresholds.h"

namespace fs = std::filesystem;
using namespace morvo::evaluation;

namespace {

// Per-category or per-distance counts: `faced` counts clips where a face was found in at least
// half the frames, and `at_mouth` is divided by `clips` when printed to give a mean share.
struct Tally {
    int clips = 0, fired = 0, faced = 0;
    double at_mouth = 0;  // summed share of frames at the mouth
};

// Makes a clip name usable as a file name, e.g. "hand up, 50%" becomes "hand_up__50_.jpg".
std::string file_name(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == ',' || c == '%') c = '_';
    return name + ".jpg";
}

// Every choice of k of n items, or at most `limit` of them drawn at random.
std::vector<std::vector<int>> choices(int n, int k, size_t limit) {
    std::vector<std::vector<int>> out;
    if (k > n) return out;
    // The binomial coefficient, built in double so a large n cannot overflow an int; for n = 5, k
    // = 2 it goes 5 then 5*4/2 = 10.
    double count = 1;
    for (int i = 0; i < k; ++i) count = count * (n - i) / (i + 1);
    // Few enough choices: list all of them in lexicographic order, each sorted ascending.
    if (count <= static_cast<double>(limit)) {
        std::vector<int> pick(k);
        for (int i = 0; i < k; ++i) pick[i] = i;
        for (;;) {
            out.push_back(pick);
            // Find the rightmost slot that can still grow; slot i can hold at most n-k+i, so for n
            // = 4, k = 2 the step after {0,3} moves slot 0 to 1 and gives {1,2}.
            int i = k - 1;
            while (i >= 0 && pick[i] == n - k + i) --i;
            // No slot can grow, so the last choice {n-k, ..., n-1} has been listed; with k = 0 the
            // single empty choice is listed and the loop ends here.
            if (i < 0) break;
            ++pick[i];
            for (int j = i + 1; j < k; ++j) pick[j] = pick[j - 1] + 1;
        }
        return out;
    }
    // Too many to list: a fixed seed keeps the draws the same from run to run, and exactly `limit`
    // draws are taken, which may repeat and are not sorted.
    std::mt19937 random(1);
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i) all[i] = i;
    while (out.size() < limit) {
        std::shuffle(all.begin(), all.end(), random);
        out.emplace_back(all.begin(), all.begin() + k);
    }
    return out;
}

// A false alarm the user may mark, and its retakes that fired too.
struct FalseAlarm {
    morvo::detector::Pose pose;
    // Poses from the retakes of this clip that produced a pose.
    std::vector<morvo::detector::Pose> retakes;
};

// For each reach, averages over every draw of `marks` false alarms how many bites, false alarms
// and retakes lie within that reach of a marked pose, as a detector holding back near marked poses
// would treat them.
void report_marks(const std::vector<morvo::detector::Pose>& bites, const std::vector<FalseAlarm>& false_alarms,
                  int biting_clips, int marks, int retakes) {
    using morvo::detector::nearest_pose_distance;
    size_t retaken = 0;
    for (const auto& f : false_alarms) retaken += f.retakes.size();
    std::printf("\nfalse alarms marked \"not biting\": %d of %zu (whose %d retakes each fired %zu times), against %zu "
                "bites fired of %d\n",
                marks, false_alarms.size(), retakes, retaken, bites.size(), biting_clips);
    // At most 2000 draws; when `marks` exceeds the number of false alarms there are none and only
    // the first line is printed.
    const auto draws = choices(static_cast<int>(false_alarms.size()), marks, 2000);
    if (draws.empty()) return;
    std::printf("%-7s %21s %5s %26s %24s\n", "reach", "bites held back: mean", "max", "retakes of marked held back",
                "false alarms left: mean");
    for (const float reach : {0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.2f}) {
        double lost_sum = 0, left_sum = 0, retakes_held = 0, retakes_marked = 0;
        int lost_max = 0;
        for (const auto& draw : draws) {
            std::vector<morvo::detector::Pose> marked;
            for (int i : draw) marked.push_back(false_alarms[i].pose);
            int lost = 0;
            // A bite counts as lost when its nearest marked pose is within reach.
            for (const auto& b : bites) lost += nearest_pose_distance(b, marked) <= reach;
            for (size_t i = 0; i < false_alarms.size(); ++i) {
                const bool was_marked = std::find(draw.begin(), draw.end(), static_cast<int>(i)) != draw.end();
                // Both the first takes and all retakes count toward the false alarms left,
                // matching the printed total of false alarms plus retakes.
                left_sum += nearest_pose_distance(false_alarms[i].pose, marked) > reach;
                for (const auto& r : false_alarms[i].retakes) {
                    const bool held = nearest_pose_distance(r, marked) <= reach;
                    left_sum += !held;
                    // Only retakes of marked false alarms enter the held-back percentage, summed
                    // over all draws before dividing.
                    retakes_marked += was_marked;
                    retakes_held += was_marked && held;
                }
            }
            lost_sum += lost;
            lost_max = std::max(lost_max, lost);
        }
        const double n = static_cast<double>(draws.size());
        // The bracketed figure is the mean bites lost divided by the biting clips, the drop in
        // recall; the marker shows only when a listed reach equals the detector's constant
        // exactly.
        std::printf("%-7.3f %12.2f (-%.3f) %5d %19.0f %% %17.1f of %zu%s\n", reach, lost_sum / n,
                    lost_sum / n / biting_clips, lost_max, retakes_marked ? 100 * retakes_held / retakes_marked : 0.0,
                    left_sum / n, false_alarms.size() + retaken,
                    reach == morvo::detector::Thresholds::kMarkedPoseReach ? "   <- the detector's" : "");
    }
    std::printf("(mean over %zu choices of %d; recall change in brackets)\n", draws.size(), marks);
}

}  // namespace

int main(int argc, char** argv) {
    SetOptions options;
    bool list = false;
    std::optional<fs::path> save;
    int marks = 5, retakes = 10;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) {
            options.max_faces = 4;
        } else if (!std::strcmp(argv[i], "--list")) {
            list = true;
        } else if (!std::strcmp(argv[i], "--save") && i + 1 < argc) {
            save = argv[++i];
        } else if (!std::strcmp(argv[i], "--marks") && i + 1 < argc) {
            // A value that is not a number gives 0 here.
            marks = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--retakes") && i + 1 < argc) {
            retakes = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: detector_eval [--quick] [--list] [--save DIR] [--marks N] [--retakes N]\n");
            return 2;
        }
    }
    // The models are looked for beside the detector binary.
    const fs::path photos = MORVO_TEST_PHOTOS, models = fs::path(MORVO_DETECTOR_BINARY).parent_path();
    if (!fs::exists(photos / "hand-index-up.jpg")) {
        std::fprintf(stderr, "photos missing: run tests/detector/fetch-photos %s\n", photos.c_str());
        return 1;
    }
    // One OpenCV thread keeps the measured timing comparable between runs.
    cv::setNumThreads(1);
    const auto clips = build_set(photos, models, options);
    if (save) fs::create_directories(*save);
    // One runner serves the first takes and the retakes below.
    ClipRunner runner(models);

    std::map<std::string, Tally> by_category;
    // Keyed by face share in whole percent, so a share of 0.3 lands under 30.
    std::map<int, std::pair<Tally, Tally>> by_distance;  // percent -> (alone, fingertip)
    int tp = 0, fp = 0, fn = 0, tn = 0;
    std::vector<morvo::detector::Pose> bite_poses;
    std::map<std::string, FalseAlarm> false_alarms;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& clip : clips) {
        const ClipOutcome out = runner.run(clip.frame);
        if (save) cv::imwrite((*save / file_name(clip.name)).string(), clip.frame);
        if (list)
            std::printf("%-70s %s  face %2d  hand %2d  at mouth %2d of %d  nearest %.2f\n", clip.name.c_str(),
                        out.fired ? "FIRED" : "  -  ", out.face_frames, out.hand_frames, out.at_mouth_frames, out.frames,
                        out.nearest);
        Tally* t;
        // Clips at any other face share go only to the distance table; they count toward neither
        // precision and recall nor the poses used for marking.
        if (clip.face_share != working_share()) {
            auto& pair = by_distance[static_cast<int>(std::lround(clip.face_share * 100))];
            // At a distance, biting clips are the fingertip ones and the rest are faces alone.
            t = clip.label == Label::kBiting ? &pair.second : &pair.first;
        } else {
            t = &by_category[clip.category];
            // Ambiguous clips land in neither count.
            if (clip.label == Label::kBiting) (out.fired ? tp : fn)++;
            if (clip.label == Label::kNotBiting) (out.fired ? fp : tn)++;
            if (out.pose && clip.label == Label::kBiting) bite_poses.push_back(*out.pose);
            // Keyed by clip name; any not-biting clip whose run gave a pose is kept, one entry per
            // name.
            if (out.pose && clip.label == Label::kNotBiting) false_alarms[clip.name].pose = *out.pose;
        }
        t->clips++;
        t->fired += out.fired;
        // Half the frames or more: 15 of 30 counts as faced, 14 does not.
        t->faced += out.face_frames * 2 >= out.frames;
        t->at_mouth += static_cast<double>(out.at_mouth_frames) / out.frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("\n%-32s %-11s %7s %9s\n", "category", "label", "fired", "at mouth");
    // Follows the order of `categories()` and skips categories with no clip at the working share.
    for (const auto& c : categories()) {
        const auto it = by_category.find(c.name);
        if (it == by_category.end()) continue;
        const Tally& t = it->second;
        const char* label = c.label == Label::kBiting ? "biting" : c.label == Label::kNotBiting ? "not biting" : "ambiguous";
        std::printf("%-32s %-11s %3d/%-3d %8.0f %%\n", c.name, label, t.fired, t.clips, 100 * t.at_mouth / t.clips);
    }
    // Each ratio falls back to 0 when its denominator is zero, so an empty set prints zeros.
    const double precision = tp + fp ? static_cast<double>(tp) / (tp + fp) : 0;
    const double recall = tp + fn ? static_cast<double>(tp) / (tp + fn) : 0;
    const double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
    std::printf("\nbiting vs not biting (ambiguous left out): %d clips, precision %.2f, recall %.2f, F1 %.2f\n",
                tp + fp + fn + tn, precision, recall, f1);
    if (!by_distance.empty()) {
        std::printf("\n%-22s %12s %18s %18s\n", "face width / frame", "face found", "fingertip fired", "alone fired");
        // Walked in reverse so the largest face share, the nearest face, comes first.
        for (auto it = by_distance.rbegin(); it != by_distance.rend(); ++it) {
            const auto& [alone, tip] = it->second;
            std::printf("%19d %% %8d/%-3d %14d/%-3d %14d/%-3d\n", it->first, alone.faced, alone.clips, tip.fired,
                        tip.clips, alone.fired, alone.clips);
        }
    }
    // The false alarms taken again, as the same person would.
    SetOptions again = options;
    // Only the clips kept as false alarms are built again, each `retakes` times.
    for (const auto& [name, f] : false_alarms) again.only.insert(name);
    again.retakes = retakes;
    if (!again.only.empty() && retakes > 0)
        for (const auto& clip : build_set(photos, models, again))
            if (clip.retake_of)
                if (const auto out = runner.run(clip.frame); out.pose) false_alarms[*clip.retake_of].retakes.push_back(*out.pose);
    std::vector<FalseAlarm> marked_from;
    for (const auto& [name, f] : false_alarms) marked_from.push_back(f);
    // tp + fn is the number of biting clips at the working share, the base for the recall change.
    report_marks(bite_poses, marked_from, tp + fn, marks, retakes);
    std::printf("\n%zu clips in %.0f s\n", clips.size(), seconds);
    return 0;
}
