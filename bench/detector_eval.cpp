// Detector evaluation: runs the detector's own pipeline and event rule over
// the labelled set of real faces with a real hand pasted in each pose (see
// tests/detector/eval_set.h), each frame held for 2 s, and prints what fired
// per category, overall precision, recall and F1, and how far away faces are
// found.
//   cmake --build build --target bench && build/bench/detector_eval [--quick] [--list] [--save DIR]
// --quick: four faces; --list: every clip; --save: the frames as JPEG files.
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "eval_run.h"
#include "eval_set.h"

namespace fs = std::filesystem;
using namespace morvo::evaluation;

namespace {

struct Tally {
    int clips = 0, fired = 0, faced = 0;
    double at_mouth = 0;  // summed share of frames at the mouth
};

std::string file_name(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == ',' || c == '%') c = '_';
    return name + ".jpg";
}

}  // namespace

int main(int argc, char** argv) {
    SetOptions options;
    bool list = false;
    std::optional<fs::path> save;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) {
            options.max_faces = 4;
        } else if (!std::strcmp(argv[i], "--list")) {
            list = true;
        } else if (!std::strcmp(argv[i], "--save") && i + 1 < argc) {
            save = argv[++i];
        } else {
            std::fprintf(stderr, "usage: detector_eval [--quick] [--list] [--save DIR]\n");
            return 2;
        }
    }
    const fs::path photos = MORVO_TEST_PHOTOS, models = fs::path(MORVO_DETECTOR_BINARY).parent_path();
    if (!fs::exists(photos / "hand-index-up.jpg")) {
        std::fprintf(stderr, "photos missing: run tests/detector/fetch-photos %s\n", photos.c_str());
        return 1;
    }
    cv::setNumThreads(1);
    const auto clips = build_set(photos, models, options);
    if (save) fs::create_directories(*save);
    ClipRunner runner(models);

    std::map<std::string, Tally> by_category;
    std::map<int, std::pair<Tally, Tally>> by_distance;  // percent -> (alone, fingertip)
    int tp = 0, fp = 0, fn = 0, tn = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& clip : clips) {
        const ClipOutcome out = runner.run(clip.frame);
        if (save) cv::imwrite((*save / file_name(clip.name)).string(), clip.frame);
        if (list)
            std::printf("%-70s %s  face %2d  hand %2d  at mouth %2d of %d  nearest %.2f\n", clip.name.c_str(),
                        out.fired ? "FIRED" : "  -  ", out.face_frames, out.hand_frames, out.at_mouth_frames, out.frames,
                        out.nearest);
        Tally* t;
        if (clip.face_share != working_share()) {
            auto& pair = by_distance[static_cast<int>(std::lround(clip.face_share * 100))];
            t = clip.label == Label::kBiting ? &pair.second : &pair.first;
        } else {
            t = &by_category[clip.category];
            if (clip.label == Label::kBiting) (out.fired ? tp : fn)++;
            if (clip.label == Label::kNotBiting) (out.fired ? fp : tn)++;
        }
        t->clips++;
        t->fired += out.fired;
        t->faced += out.face_frames * 2 >= out.frames;
        t->at_mouth += static_cast<double>(out.at_mouth_frames) / out.frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("\n%-32s %-11s %7s %9s\n", "category", "label", "fired", "at mouth");
    for (const auto& c : categories()) {
        const auto it = by_category.find(c.name);
        if (it == by_category.end()) continue;
        const Tally& t = it->second;
        const char* label = c.label == Label::kBiting ? "biting" : c.label == Label::kNotBiting ? "not biting" : "ambiguous";
        std::printf("%-32s %-11s %3d/%-3d %8.0f %%\n", c.name, label, t.fired, t.clips, 100 * t.at_mouth / t.clips);
    }
    const double precision = tp + fp ? static_cast<double>(tp) / (tp + fp) : 0;
    const double recall = tp + fn ? static_cast<double>(tp) / (tp + fn) : 0;
    const double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
    std::printf("\nbiting vs not biting (ambiguous left out): %d clips, precision %.2f, recall %.2f, F1 %.2f\n",
                tp + fp + fn + tn, precision, recall, f1);
    if (!by_distance.empty()) {
        std::printf("\n%-22s %12s %18s %18s\n", "face width / frame", "face found", "fingertip fired", "alone fired");
        for (auto it = by_distance.rbegin(); it != by_distance.rend(); ++it) {
            const auto& [alone, tip] = it->second;
            std::printf("%19d %% %8d/%-3d %14d/%-3d %14d/%-3d\n", it->first, alone.faced, alone.clips, tip.fired,
                        tip.clips, alone.fired, alone.clips);
        }
    }
    std::printf("\n%zu clips in %.0f s\n", clips.size(), seconds);
    return 0;
}
