/*
 * Plays a still frame, or a recorded video, through a copy of a detector pipeline and an alert
 * window, and records what the pipeline saw on each analysed frame and where the window fired.
 * Each run copies the pipeline it is given, so no face or hand state carries over from one run to
 * the next. without_marked then drops the alerts whose pose lies within reach of a marked pose.
 */
#include "eval_run.h"

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <optional>

#include "gesture.h"
#include "thresholds.h"

namespace morvo::evaluation {

using detector::Thresholds;

ClipRunner::ClipRunner(const std::filesystem::path& models) : fresh_(models) {}

ClipOutcome ClipRunner::run(const cv::Mat& frame, std::chrono::milliseconds length) const {
    // Copies share the loaded networks and start with no face or hand.
    detector::Pipeline pipeline = fresh_;
    detector::EventWindow window = detector::alert_window();
    ClipOutcome out;
    const detector::Pipeline::Clock::time_point start{};
    // Time runs from a zero epoch in steps of the pipeline's frame gap, so the frame count is the
    // length divided by the gap, rounded up.
    for (auto when = start; when - start < length; when += pipeline.frame_gap()) {
        const auto v = pipeline.analyse(frame, when);
        out.frames++;
        out.face_frames += v.face;
        // Added before hand_frames, so the frame that first finds a hand is never counted as lost,
        // and no frame is lost until a hand has been found.
        out.lost_frames += out.hand_frames > 0 && !v.hand;
        out.hand_frames += v.hand;
        out.at_mouth_frames += v.at_mouth;
        // Only frames with a hand can lower it; without any, it stays INFINITY.
        if (v.hand) out.nearest = std::min(out.nearest, v.distance_ratio);
        if (window.add(when, v.at_mouth)) {
            out.fired = true;
            // Each firing overwrites the pose, so the last one is kept.
            out.pose = v.pose;
        }
    }
    return out;
}

std::vector<Alert> footage_alerts(const std::filesystem::path& clip, const detector::Pipeline& fresh) {
    detector::Pipeline pipeline = fresh;
    detector::EventWindow window = detector::alert_window();
    cv::VideoCapture capture(clip.string(), cv::CAP_ANY);
    std::vector<Alert> out;
    const detector::Pipeline::Clock::time_point start{};
    std::optional<detector::Pipeline::Clock::time_point> last;
    cv::Mat frame;
    while (capture.grab()) {
        const double ms = capture.get(cv::CAP_PROP_POS_MSEC);
        // Media time in milliseconds, turned into microseconds from the same zero epoch as the
        // pipeline clock.
        const auto when = start + std::chrono::microseconds(static_cast<long long>(ms * 1000));
        // Frames are grabbed without decoding, and only a frame due for analysis is retrieved.
        if (!detector::analysis_due(pipeline, window, last, when)) continue;
        if (!capture.retrieve(frame) || frame.empty()) continue;
        // Only analysed frames move `last`, which paces the next analysis.
        last = when;
        const auto v = pipeline.analyse(frame, when);
        // Cloned, because retrieve reuses the buffer of `frame` for the next frame.
        if (window.add(when, v.at_mouth)) out.push_back({ms / 1000, v.pose, frame.clone()});
    }
    return out;
}

std::vector<Alert> without_marked(const std::vector<Alert>& alerts, const std::vector<detector::Pose>& marked) {
    std::vector<Alert> kept;
    for (const auto& a : alerts)
        if (!a.pose || detector::nearest_pose_distance(*a.pose, marked) > Thresholds::kMarkedPoseReach)
            kept.push_back(a);
    return kept;
}

}  // namespace morvo::evaluation
