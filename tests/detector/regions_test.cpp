#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

#include "models.h"
#include "pipeline.h"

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

TEST(SquareRoi, MovesPartWayToAnother) {
    const float pi = std::numbers::pi_v<float>;
    const SquareRoi a{100, 50, 40, 0.1f}, b{200, 150, 80, 0.3f};
    const SquareRoi m = a.toward(b, 0.5f);
    EXPECT_FLOAT_EQ(m.cx, 150);
    EXPECT_FLOAT_EQ(m.cy, 100);
    EXPECT_FLOAT_EQ(m.side, 60);
    EXPECT_NEAR(m.rotation, 0.2f, 1e-6);
    // Turning from just below half a turn to just above it goes the short way round.
    const SquareRoi c{0, 0, 10, pi - 0.1f}, d{0, 0, 10, -pi + 0.1f};
    EXPECT_NEAR(std::abs(c.toward(d, 0.5f).rotation), pi, 1e-5);
    EXPECT_NEAR(c.toward(d, 1).rotation, d.rotation, 1e-5);
}

TEST(UprightRotation, TurnsTheFingersUp) {
    EXPECT_NEAR(upright_rotation({0, 10}, {0, 0}), 0, 1e-6);  // already up
    EXPECT_NEAR(upright_rotation({0, 0}, {10, 0}), std::numbers::pi_v<float> / 2, 1e-6);  // pointing right
}

// An open hand, upright: wrist at the bottom, fingers up (landmark order of
// the hand model).
Hand open_hand() {
    Hand h{1, {}};
    h.landmarks = {{100, 200}, {80, 185}, {70, 165}, {62, 150}, {55, 135}};  // wrist, thumb
    for (float x : {85.0f, 100.0f, 115.0f, 130.0f})
        for (float y : {140.0f, 115.0f, 100.0f, 85.0f}) h.landmarks.push_back({x, y});
    return h;
}

TEST(HandGeometry, JointsAndPalm) {
    const Hand h = open_hand();
    const auto joints = h.finger_joints();
    ASSERT_EQ(joints.size(), 19u);  // all but the wrist and the thumb's base
    EXPECT_FLOAT_EQ(joints.front().x, 70);
    EXPECT_FLOAT_EQ(h.palm_width(), 45);  // index knuckle to little finger knuckle
}

TEST(HandGeometry, ARegionThatHoldsWhenTheFingersCurl) {
    const Hand open = open_hand();
    Hand fist = open;
    for (int tip : {4, 7, 8, 11, 12, 15, 16, 19, 20}) fist.landmarks[tip].y = 135;  // fingers folded onto the palm
    const SquareRoi a = open.next_roi(), b = fist.next_roi();
    EXPECT_NEAR(a.rotation, 0, 0.05);
    EXPECT_FLOAT_EQ(a.side, b.side);
    EXPECT_FLOAT_EQ(a.cy, b.cy);
    EXPECT_GT(a.side, 2 * 45);  // the palm with room for the fingers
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

namespace {

// A picture with detail everywhere, as a room behind someone has.
cv::Mat textured_frame() {
    cv::Mat frame(480, 640, CV_8UC3);
    cv::randu(frame, 0, 255);
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), 2);
    return frame;
}

}  // namespace

TEST(RegionChange, ARegionThatShiftsAPixelOnAStillPicture) {
    // A region that follows a face lands a pixel or two apart each time.
    cv::Mat frame = textured_frame();
    const SquareRoi roi{300, 260, 250, 0};
    const cv::Mat before = thumbnail(frame, roi);
    for (const SquareRoi moved : {SquareRoi{301.4f, 260, 250, 0}, SquareRoi{300, 258.6f, 252, 0}})
        EXPECT_LT(change_between(before, thumbnail(frame, moved)), 1.0);
    // Partly outside the frame: what is inside still counts.
    const SquareRoi edge{20, 240, 200, 0};
    const cv::Mat at_edge = thumbnail(frame, edge);
    cv::rectangle(frame, cv::Rect(0, 200, 60, 80), cv::Scalar(255, 255, 255), cv::FILLED);
    EXPECT_GT(change_between(at_edge, thumbnail(frame, edge)), 10);
}

TEST(RegionChange, AHandEnteringACornerOfAWideRegion) {
    cv::Mat frame = textured_frame();
    const SquareRoi wide{320, 240, 400, 0};
    const cv::Mat before = thumbnail(frame, wide);
    EXPECT_EQ(local_change_between(before, thumbnail(frame, wide)), 0);
    // Fingers in one corner: little of the whole, much of that part.
    cv::rectangle(frame, cv::Rect(120, 380, 60, 60), cv::Scalar(230, 230, 230), cv::FILLED);
    const cv::Mat after = thumbnail(frame, wide);
    EXPECT_LT(change_between(before, after), 6);
    EXPECT_GT(local_change_between(before, after), 40);
    EXPECT_TRUE(std::isinf(local_change_between(before, cv::Mat())));
}

TEST(UserFace, TheFaceInFrontOfTheCamera) {
    auto face = [](float x, float width) { return Face{0.9f, cv::Rect2f(x, 100, width, width), {}, {}, {}}; };
    struct Case {
        std::vector<Face> faces;
        float chosen_x;
    };
    const Case cases[] = {
        {{face(300, 100)}, 300},
        // Someone beside the user, as close to the camera: the one in the middle.
        {{face(0, 110), face(270, 100)}, 270},
        {{face(270, 100), face(520, 110)}, 270},
        // Someone passing far behind, in the middle: the user is the larger face.
        {{face(20, 150), face(300, 40)}, 20},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(user_face(c.faces, {640, 480}).box.x, c.chosen_x);
}

TEST(FacesAtDesk, AFaceAcrossTheRoomIsNotTheUser) {
    auto face = [](float width) { return Face{0.9f, cv::Rect2f(10 * width, 100, width, width), {}, {}, {}}; };
    struct Case {
        cv::Size frame;
        float width;
        bool kept;
    };
    const Case cases[] = {
        {{640, 480}, 51.2f, true},    // 8 % of the width: the farthest user the set places
        {{640, 480}, 38.4f, true},    // 6 %
        {{640, 480}, 32.0f, false},   // 5 %: someone walking by across the room
        {{1920, 1080}, 100.0f, false},
        {{1080, 1920}, 100.0f, true},  // a portrait frame: its width counts
    };
    for (const auto& c : cases) {
        const auto kept = faces_at_desk({face(c.width)}, c.frame);
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u) << c.width << " in " << c.frame.width;
    }
    // Of a user and someone far behind, the user stays.
    const auto both = faces_at_desk({face(20), face(120)}, {640, 480});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_FLOAT_EQ(both[0].box.width, 120);
}

TEST(InFrontOfFace, AHandSpanningMoreThanAFaceAtTheFaceIsHeldUpBeforeIt) {
    const Face face{0.9f, cv::Rect2f(200, 100, 100, 100), {250, 180}, {}, {}};
    // Knuckles across the lips, spanning this many face widths.
    auto hand = [](float span) {
        Hand h{0.9f, std::vector<Point>(21, Point{250, 180})};
        h.landmarks[5] = {250 - 50 * span, 180};
        h.landmarks[17] = {250 + 50 * span, 180};
        return h;
    };
    struct Case {
        float span;
        bool in_front;
    };
    const Case cases[] = {
        {0.09f, false},  // seen from its side
        {0.51f, false},  // the widest bite measured
        {0.75f, false},
        {0.9f, true},    // held up nearer the camera
        {1.4f, true},
    };
    for (const auto& c : cases) EXPECT_EQ(in_front_of_face(hand(c.span), face), c.in_front) << c.span;
}

}  // namespace morvo::detector
