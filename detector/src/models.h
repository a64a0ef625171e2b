#pragma once
// The three networks: face detection, palm detection and hand landmarks,
// each run on a square (optionally rotated) crop of the frame.
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <filesystem>
#include <optional>
#include <vector>

#include "ssd.h"

namespace morvo::detector {

// A square region of the frame, rotated by `rotation` radians.
struct SquareRoi {
    float cx = 0, cy = 0, side = 0, rotation = 0;
    // Frame coordinates of a point given normalised to the crop.
    Point to_frame(Point normalised) const;
    // This region moved the given share of the way to another.
    SquareRoi toward(const SquareRoi& other, float share) const;
};

// The whole frame, letterboxed into a square.
SquareRoi whole_frame(const cv::Mat& frame);

// A small grey picture of the region (upright; outside the frame black), to
// tell whether it changed.
cv::Mat thumbnail(const cv::Mat& bgr, const SquareRoi& roi);

// Mean absolute grey-level difference of two thumbnails (infinite when either is empty).
double change_between(const cv::Mat& a, const cv::Mat& b);
// The largest mean difference over an eighth of their side squared: a hand
// entering a corner of a wide region, which the mean over all of it dilutes.
double local_change_between(const cv::Mat& a, const cv::Mat& b);

// The crop as an NCHW float blob, RGB, scaled from [0, 255] to [lo, hi].
cv::Mat crop_blob(const cv::Mat& bgr, const SquareRoi& roi, int size, float lo, float hi);

struct Face {
    float score;
    cv::Rect2f box;                // frame pixels
    Point mouth;                   // frame pixels
    Point right_eye, left_eye;     // the person's own right and left, frame pixels
    Point centre() const { return {box.x + box.width / 2, box.y + box.height / 2}; }
};

// Where the face landmarks are looked for: a square around the face box,
// turned so the eyes are level.
SquareRoi face_landmark_roi(const Face& face);

// The short-range model finds faces within about 2 m of the camera; the
// full-range one also finds those farther away, at a higher cost.
enum class FaceRange { kShort, kFull };

class FaceDetector {
public:
    FaceDetector(const std::filesystem::path& model, FaceRange range);
    // Faces in the region (the whole frame by default).
    std::vector<Face> detect(const cv::Mat& frame);
    std::vector<Face> detect(const cv::Mat& frame, const SquareRoi& region);

private:
    cv::dnn::Net net_;
    int input_;
    std::vector<Anchor> anchors_;
    cv::String boxes_, scores_;
};

struct FaceMesh {
    float presence;
    std::vector<Point> landmarks;  // 468, frame pixels
};

class FaceLandmarker {
public:
    explicit FaceLandmarker(const std::filesystem::path& model);
    FaceMesh detect(const cv::Mat& frame, const SquareRoi& roi);

private:
    cv::dnn::Net net_;
};

// The region of a hand box turned so that the fingers point up: from the
// wrist towards the base of the middle finger.
float upright_rotation(Point wrist, Point middle_base);

struct Palm {
    float score;
    SquareRoi hand_roi;  // where the hand landmarks are looked for
};

class PalmDetector {
public:
    explicit PalmDetector(const std::filesystem::path& model);
    std::optional<Palm> detect(const cv::Mat& frame, const SquareRoi& search);

private:
    cv::dnn::Net net_;
    std::vector<Anchor> anchors_;
};

struct Hand {
    float presence;
    std::vector<Point> landmarks;  // 21, frame pixels
    // The joints that can touch the mouth in biting: every finger joint and
    // tip, the thumb's too, but not the wrist or the base of the palm.
    std::vector<Point> finger_joints() const;
    // Across the knuckles, from the index finger's to the little finger's.
    float palm_width() const;
    // Where to look for this hand in the next frame.
    SquareRoi next_roi() const;
};

class HandLandmarker {
public:
    explicit HandLandmarker(const std::filesystem::path& model);
    Hand detect(const cv::Mat& frame, const SquareRoi& roi);

private:
    cv::dnn::Net net_;
};

}  // namespace morvo::detector
