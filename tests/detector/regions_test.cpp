#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

#include "models.h"

namespace morvo::detector {

TEST(SquareRoi, MapsCropPointsToTheFrame) {
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        SquareRoi roi;
        Point in, out;
    };
    const Case cases[] = {
        {{100, 50, 40, 0}, {0.5f, 0.5f}, {100, 50}},
        {{100, 50, 40, 0}, {0, 0}, {80, 30}},
        {{100, 50, 40, 0}, {1, 0.5f}, {120, 50}},
        // Turned a quarter: the crop's right is the frame's down.
        {{100, 50, 40, quarter}, {1, 0.5f}, {100, 70}},
        {{100, 50, 40, quarter}, {0.5f, 0}, {120, 50}},
    };
    for (const auto& c : cases) {
        const Point p = c.roi.to_frame(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-3);
        EXPECT_NEAR(p.y, c.out.y, 1e-3);
    }
}

TEST(UprightRotation, TurnsTheFingersUp) {
    EXPECT_NEAR(upright_rotation({0, 10}, {0, 0}), 0, 1e-6);  // already up
    EXPECT_NEAR(upright_rotation({0, 0}, {10, 0}), std::numbers::pi_v<float> / 2, 1e-6);  // pointing right
}

TEST(RegionChange, StillAndMovedRegions) {
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(40, 80, 120));
    const SquareRoi roi{160, 120, 100, 0};
    const cv::Mat before = thumbnail(frame, roi);
    EXPECT_EQ(change_between(before, thumbnail(frame, roi)), 0);
    cv::rectangle(frame, cv::Rect(110, 70, 50, 100), cv::Scalar(255, 255, 255), cv::FILLED);  // a hand comes in
    EXPECT_GT(change_between(before, thumbnail(frame, roi)), 20);
    EXPECT_TRUE(std::isinf(change_between(before, cv::Mat())));
}

}  // namespace morvo::detector
