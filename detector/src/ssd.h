#pragma once
// Single-shot detector output decoding for the BlazeFace and BlazePalm
// models: anchors, boxes with keypoints, and non-maximum suppression.
#include <vector>

namespace morvo::detector {

struct Point {
    float x = 0, y = 0;
};

float distance(Point a, Point b);

struct Anchor {
    float x, y;  // centre, normalised to the input
};

// The anchors of a model whose feature maps have these strides, with the
// given anchors per cell, for a square input of the given size.
std::vector<Anchor> make_anchors(int input_size, const std::vector<int>& strides,
                                 const std::vector<int>& anchors_per_cell);

struct Detection {
    float score = 0;
    float xmin = 0, ymin = 0, width = 0, height = 0;  // normalised
    std::vector<Point> keypoints;                    // normalised
    Point center() const { return {xmin + width / 2, ymin + height / 2}; }
};

// raw_boxes: anchors.size() rows of 4 + 2 * num_keypoints values in input
// pixels; raw_scores: one logit per anchor.
std::vector<Detection> decode_detections(const float* raw_boxes, const float* raw_scores,
                                         const std::vector<Anchor>& anchors, int input_size, int num_keypoints,
                                         float min_score);

float iou(const Detection& a, const Detection& b);

// Greedy suppression, best first.
std::vector<Detection> non_max_suppression(std::vector<Detection> detections, float max_iou);

}  // namespace morvo::detector
