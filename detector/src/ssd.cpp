/*
 * Turns the raw outputs of an SSD-style detector into scored boxes. make_anchors lays out one
 * anchor centre per output row. decode_detections reads raw_boxes and raw_scores by that same
 * index, so both arrays must hold one entry per anchor, in the anchors' order. non_max_suppression
 * then keeps the best of each group of overlapping boxes.
 */
#include "ssd.h"

#include <algorithm>
#include <cmath>

namespace morvo::detector {

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<Anchor> make_anchors(int input_size, const std::vector<int>& strides,
                                 const std::vector<int>& anchors_per_cell) {
    std::vector<Anchor> anchors;
    for (size_t layer = 0; layer < strides.size(); ++layer) {
        // Consecutive layers with the same stride share one feature map.
        if (layer > 0 && strides[layer] == strides[layer - 1]) continue;
        int per_cell = 0;
        // With strides {8,16,16,16}, two anchors each, and input 128, the result is 16×16×2 plus
        // 8×8×6, which is 896 anchors.
        for (size_t k = layer; k < strides.size() && strides[k] == strides[layer]; ++k) per_cell += anchors_per_cell[k];
        // Rounded up so that a size not divisible by the stride still covers its edge.
        const int cells = static_cast<int>(std::ceil(static_cast<float>(input_size) / strides[layer]));
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x)
                for (int a = 0; a < per_cell; ++a)
                    anchors.push_back({(x + 0.5f) / cells, (y + 0.5f) / cells});
    }
    return anchors;
}

std::vector<Detection> decode_detections(const float* raw_boxes, const float* raw_scores,
                                         const std::vector<Anchor>& anchors, int input_size, int num_keypoints,
                                         float min_score) {
    std::vector<Detection> out;
    const int stride = 4 + 2 * num_keypoints;
    const float scale = static_cast<float>(input_size);
    for (size_t i = 0; i < anchors.size(); ++i) {
        // Clamped so exp cannot overflow.
        const float logit = std::clamp(raw_scores[i], -100.0f, 100.0f);
        const float score = 1.0f / (1.0f + std::exp(-logit));
        if (score < min_score) continue;
        const float* r = raw_boxes + i * stride;
        const Anchor& a = anchors[i];
        // Offsets are in input pixels, so they are divided by input_size and added to the anchor's
        // centre. Sizes are taken straight from the output, as every anchor has unit size.
        const float cx = r[0] / scale + a.x, cy = r[1] / scale + a.y;
        const float w = r[2] / scale, h = r[3] / scale;
        Detection d;
        d.score = score;
        // Centre and size become the top-left corner.
        d.xmin = cx - w / 2;
        d.ymin = cy - h / 2;
        d.width = w;
        d.height = h;
        for (int k = 0; k < num_keypoints; ++k)
            d.keypoints.push_back({r[4 + 2 * k] / scale + a.x, r[5 + 2 * k] / scale + a.y});
        out.push_back(std::move(d));
    }
    return out;
}

float iou(const Detection& a, const Detection& b) {
    const float x0 = std::max(a.xmin, b.xmin), y0 = std::max(a.ymin, b.ymin);
    const float x1 = std::min(a.xmin + a.width, b.xmin + b.width), y1 = std::min(a.ymin + a.height, b.ymin + b.height);
    const float inter = std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0);
    const float uni = a.width * a.height + b.width * b.height - inter;
    // Two boxes of zero area have no overlap rather than a division by zero.
    return uni > 0 ? inter / uni : 0;
}

std::vector<Detection> non_max_suppression(std::vector<Detection> detections, float max_iou) {
    // Highest score first, so each kept box beats every later box that overlaps it by more than
    // max_iou.
    std::sort(detections.begin(), detections.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    std::vector<Detection> kept;
    for (auto& d : detections) {
        bool overlaps = false;
        for (const auto& k : kept)
            if (iou(d, k) > max_iou) {
                overlaps = true;
                break;
            }
        if (!overlaps) kept.push_back(std::move(d));
    }
    return kept;
}

}  // namespace morvo::detector
