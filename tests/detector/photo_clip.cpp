/*
 * Builds the fixture scenes by cropping a fractional part of each photo and letterboxing it into a
 * black 640 x 480 frame, then writes them as an MJPEG clip. photo_scenes feeds write_clip, which
 * holds every scene for fps * seconds_each frames and plays the whole list repeats times.
 */
#include "photo_clip.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace morvo::testing {

namespace {

cv::Mat frame_from(const std::filesystem::path& photo, cv::Rect2f part) {
    const cv::Mat image = cv::imread(photo.string());
    // part is in fractions of the image: x 0.65 and width 0.3 on a photo 1000 px wide crop from
    // column 650, 300 px wide.
    const cv::Rect crop(cv::Point(part.x * image.cols, part.y * image.rows),
                        cv::Size(part.width * image.cols, part.height * image.rows));
    cv::Mat piece = image(crop), frame(480, 640, CV_8UC3, cv::Scalar::all(0)), scaled;
    // The smaller factor makes the whole crop fit: a 300 x 600 crop gives k = 0.8, so 240 x 480,
    // centred with 200 px of black on each side.
    const double k = std::min(640.0 / piece.cols, 480.0 / piece.rows);
    cv::resize(piece, scaled, cv::Size(), k, k, cv::INTER_AREA);
    scaled.copyTo(frame(cv::Rect((640 - scaled.cols) / 2, (480 - scaled.rows) / 2, scaled.cols, scaled.rows)));
    return frame;
}

}  // namespace

std::vector<Scene> photo_scenes(const std::filesystem::path& photos) {
    return {
        {frame_from(photos / "sample1.jpg", {0.65f, 0.0f, 0.3f, 0.6f}), false},
        {frame_from(photos / "sample2.jpg", {0.0f, 0.0f, 0.4f, 0.7f}), true},
        {frame_from(photos / "sample3.jpg", {0.5f, 0.0f, 0.3f, 0.6f}), false},
    };
}

void write_clip(const std::filesystem::path& clip, const std::vector<Scene>& scenes, int fps, int seconds_each,
                int repeats) {
    // The writer's size must match the 640 x 480 frames.
    cv::VideoWriter writer(clip.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, cv::Size(640, 480));
    for (int r = 0; r < repeats; ++r)
        for (const auto& scene : scenes)
            for (int i = 0; i < fps * seconds_each; ++i) writer.write(scene.frame);
}

}  // namespace morvo::testing
