#pragma once
// The fixture clip's scenes, cut from the demo photos: someone without,
// then with, then without a finger at the mouth, each letterboxed to 640 x 480.
#include <opencv2/core.hpp>

#include <filesystem>
#include <vector>

namespace morvo::testing {

struct Scene {
    cv::Mat frame;
    bool finger_at_mouth;
};

std::vector<Scene> photo_scenes(const std::filesystem::path& photos);

// Writes the scenes as an MJPEG clip, each held for seconds_each.
void write_clip(const std::filesystem::path& clip, const std::vector<Scene>& scenes, int fps, int seconds_each,
                int repeats = 1);

}  // namespace morvo::testing
