#pragma once
// Every tuning value of the detector, in one place. Measured on the demo
// photos (finger at the mouth and not) and a webcam at arm's length.
#include <chrono>

namespace morvo::detector {

struct Thresholds {
    // Pacing: frames are analysed at most this often; the rest are dropped
    // undecoded. Within that, the face is looked for at most every
    // kFaceInterval and a new hand at most every kPalmInterval (palm
    // detection is the costly step); a hand once found is followed by its
    // landmarks on every analysed frame.
    static constexpr double kAnalysisFps = 8.0;
    static constexpr auto kFaceInterval = std::chrono::milliseconds(250);
    static constexpr auto kPalmInterval = std::chrono::milliseconds(600);
    // A new palm search is skipped while the region around the face has not
    // changed since a search that found nothing (mean grey-level change per
    // pixel on a 32 x 32 thumbnail), but runs at least this often.
    static constexpr double kStillRegion = 3.0;
    static constexpr auto kPalmSearchAtLeast = std::chrono::seconds(3);

    // Face detection (short range, 128 x 128).
    static constexpr float kFaceScore = 0.5f;
    static constexpr float kFaceNmsIou = 0.3f;
    // A face box follows new detections with this weight, and is held this
    // long while a hand hides the face.
    static constexpr float kFaceSmoothing = 0.5f;
    static constexpr auto kFaceHold = std::chrono::milliseconds(1200);

    // Palm detection (lite, 192 x 192) in a square around the face.
    static constexpr float kPalmScore = 0.5f;
    static constexpr float kPalmNmsIou = 0.3f;
    static constexpr float kPalmSearchScale = 3.0f;  // search square side / face width
    // Hand landmarks (lite, 224 x 224) in a square around the palm.
    static constexpr float kHandPresence = 0.5f;
    static constexpr float kHandRoiScale = 2.6f;  // ROI side / palm box side
    static constexpr float kTrackRoiScale = 1.6f;  // ROI side / landmarks' extent

    // "At the mouth": a fingertip closer to the mouth point than this
    // fraction of the face width.
    static constexpr float kMouthReach = 0.45f;

    // An event: at-mouth in this share of the frames of the last window.
    static constexpr auto kEventWindow = std::chrono::milliseconds(1000);
    static constexpr float kEventShare = 0.6f;
    static constexpr int kEventMinFrames = 4;
    static constexpr auto kCooldown = std::chrono::seconds(10);
};

}  // namespace morvo::detector
