#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "gesture.h"
#include "lips_cover.h"

namespace morvo::detector {

namespace {

cv::Scalar bgr_of_ycrcb(int y, int cr, int cb) {
    cv::Mat one(1, 1, CV_8UC3, cv::Scalar(y, cr, cb)), out;
    cv::cvtColor(one, out, cv::COLOR_YCrCb2BGR);
    const auto p = out.at<cv::Vec3b>(0, 0);
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

// A face of one skin colour, lips in the middle painted with `over`, and a
// hand beside them whose finger bones are `hand_skin`.
struct Scene {
    cv::Mat frame{240, 320, CV_8UC3, bgr_of_ycrcb(150, 150, 110)};
    Lips lips = lips_around({160, 150}, 100);
    Cheeks cheeks{Point{120, 110}, Point{200, 110}};
    Hand hand{0.9f, std::vector<Point>(21, Point{260, 150})};

    Scene(const cv::Scalar& over, const cv::Scalar& hand_skin) {
        std::vector<cv::Point> outline;
        for (const auto& p : lips.outline) outline.emplace_back(cvRound(p.x), cvRound(p.y));
        cv::fillPoly(frame, std::vector<std::vector<cv::Point>>{outline}, over);
        cv::rectangle(frame, cv::Rect(230, 100, 60, 100), hand_skin, cv::FILLED);
        for (int i = 0; i < 21; ++i) hand.landmarks[i] = {240.0f + 2 * i, 110.0f + 4 * i};
    }
};

}  // namespace

TEST(LipsCover, SkinAndTheLipsOwnColourAreSkinACanIsNot) {
    const cv::Scalar face_skin = bgr_of_ycrcb(150, 150, 110), darker_hand = bgr_of_ycrcb(110, 158, 104);
    const cv::Scalar red_lips = bgr_of_ycrcb(120, 170, 108), purple_lips = bgr_of_ycrcb(70, 150, 150);
    // The lips' own colour, as learned while nothing was at them.
    const auto own = [](const cv::Scalar& colour) {
        Scene bare(colour, colour);
        return *lips_colour(bare.frame, bare.lips);
    };
    struct Case {
        const char* what;
        cv::Scalar over;
        Chroma lips;
        float least, most;
    };
    const Case cases[] = {
        {"the lips, redder than the skin", red_lips, own(red_lips), 0, 0},
        {"purple lipstick", purple_lips, own(purple_lips), 0, 0},
        {"a finger of the hand's own colour", darker_hand, own(red_lips), 0, 0},
        {"a blue can", bgr_of_ycrcb(90, 110, 170), own(red_lips), 0.99f, 1},
        {"a blue can over purple lips", bgr_of_ycrcb(90, 110, 170), own(purple_lips), 0.99f, 1},
        // Too dark to show a colour: left out rather than taken for an object.
        {"the mouth's dark inside", bgr_of_ycrcb(20, 128, 128), own(red_lips), 0, 0},
    };
    for (const auto& c : cases) {
        Scene scene(c.over, darker_hand);
        const float share = non_skin_share(scene.frame, scene.lips, scene.cheeks, scene.hand, c.lips);
        EXPECT_GE(share, c.least) << c.what;
        EXPECT_LE(share, c.most) << c.what;
    }
    // Purple lipstick is not skin to one who never saw the lips bare.
    Scene purple(purple_lips, darker_hand);
    EXPECT_GT(non_skin_share(purple.frame, purple.lips, purple.cheeks, purple.hand, own(red_lips)), 0.99f);
    // A hand of the face's own colour over the lips, its fingers out of the
    // picture: the cheeks alone tell its skin.
    Scene beside(face_skin, face_skin);
    for (auto& p : beside.hand.landmarks) p = {-50, -50};
    EXPECT_EQ(non_skin_share(beside.frame, beside.lips, beside.cheeks, beside.hand, own(red_lips)), 0);
}

TEST(LipsCover, CheeksFromTheFaceDetectorLieBelowTheEyes) {
    const Face face{0.9f, cv::Rect2f(100, 100, 100, 100), {150, 180}, {130, 130}, {170, 130}};
    const Cheeks cheeks = cheeks_of(face);
    EXPECT_FLOAT_EQ(cheeks[0].x, 130);
    EXPECT_FLOAT_EQ(cheeks[1].x, 170);
    EXPECT_GT(cheeks[0].y, 130);
    EXPECT_LT(cheeks[0].y, 180);
}

}  // namespace morvo::detector
