/*
 * Tests the SSD-style decoding steps: making anchors for each feature-map stride, decoding raw box
 * offsets and score logits against those anchors, and non-max suppression of overlapping
 * detections.
 */
#include <gtest/gtest.h>

#include "ssd.h"

namespace morvo::detector {

TEST(Anchors, MatchTheModelsOutputRows) {
    // At 128, stride 8 gives a 16 x 16 map with 2 anchors per cell, 512 in all, and the three
    // stride-16 layers share one 8 x 8 map with 6 per cell, 384 more, for 896. At 192: 24 * 24 * 2
    // + 12 * 12 * 6 = 2016.
    EXPECT_EQ(make_anchors(128, {8, 16, 16, 16}, {2, 2, 2, 2}).size(), 896u);
    EXPECT_EQ(make_anchors(192, {8, 16, 16, 16}, {2, 2, 2, 2}).size(), 2016u);
    const auto a = make_anchors(128, {8, 16, 16, 16}, {2, 2, 2, 2});
    EXPECT_FLOAT_EQ(a[0].x, 0.5f / 16);  // first cell of the 16 x 16 map, twice
    EXPECT_FLOAT_EQ(a[1].x, 0.5f / 16);
    EXPECT_FLOAT_EQ(a[2].x, 1.5f / 16);
    // Index 512 is the first anchor after the 512 of the 16 x 16 map.
    EXPECT_FLOAT_EQ(a[512].x, 0.5f / 8);  // the 8 x 8 map: six per cell
    EXPECT_FLOAT_EQ(a[517].x, 0.5f / 8);
    EXPECT_FLOAT_EQ(a[518].x, 1.5f / 8);
}

TEST(DecodeDetections, OffsetsAreInInputPixelsAroundTheAnchor) {
    const std::vector<Anchor> anchors = {{0.25f, 0.5f}, {0.75f, 0.75f}};
    // box: dx, dy, w, h, then one keypoint
    const float boxes[] = {16, -32, 64, 32, 0, 64, /* second */ 0, 0, 10, 10, 0, 0};
    const float scores[] = {2.0f, -3.0f};
    // Input 128, one keypoint, threshold 0.5. The centre is (0.25 + 16/128, 0.5 - 32/128) =
    // (0.375, 0.25), the size is 64/128 by 32/128, and the keypoint is (0.25, 0.5 + 64/128) =
    // (0.25, 1.0). sigmoid(2) is 0.8808.
    const auto found = decode_detections(boxes, scores, anchors, 128, 1, 0.5f);
    ASSERT_EQ(found.size(), 1u);  // sigmoid(-3) is under 0.5
    const Detection& d = found[0];
    EXPECT_NEAR(d.score, 0.8808f, 1e-4);
    EXPECT_FLOAT_EQ(d.center().x, 0.375f);
    EXPECT_FLOAT_EQ(d.center().y, 0.25f);
    EXPECT_FLOAT_EQ(d.width, 0.5f);
    EXPECT_FLOAT_EQ(d.height, 0.25f);
    EXPECT_FLOAT_EQ(d.keypoints[0].x, 0.25f);
    EXPECT_FLOAT_EQ(d.keypoints[0].y, 1.0f);
}

TEST(NonMaxSuppression, KeepsTheBestOfOverlappingBoxes) {
    auto box = [](float score, float x, float y, float s) {
        Detection d;
        d.score = score;
        d.xmin = x;
        d.ymin = y;
        d.width = d.height = s;
        return d;
    };
    struct Case {
        std::vector<Detection> in;
        std::vector<float> kept_scores;
    };
    const Case cases[] = {
        {{}, {}},
        {{box(0.6f, 0, 0, 1), box(0.9f, 0.1f, 0, 1)}, {0.9f}},          // IoU about 0.82
        {{box(0.6f, 0, 0, 1), box(0.9f, 2, 2, 1)}, {0.9f, 0.6f}},       // apart
        {{box(0.7f, 0, 0, 1), box(0.8f, 0.5f, 0, 1)}, {0.8f, 0.7f}},    // IoU 1/3
    };
    for (const auto& c : cases) {
        // At 0.34, an IoU of 1/3 stays under the threshold, so both boxes are kept. The kept ones
        // come out by falling score.
        const auto kept = non_max_suppression(c.in, 0.34f);
        std::vector<float> scores;
        for (const auto& d : kept) scores.push_back(d.score);
        EXPECT_EQ(scores, c.kept_scores);
    }
}

}  // namespace morvo::detector
