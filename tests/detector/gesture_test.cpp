/*
 * Tests the gesture helpers: how far a hand's joints lie from the lips in lip widths, lips taken
 * from a face mesh or guessed from a face box, the event window that turns per-frame verdicts into
 * alerts with a cooldown, and the timestamped detection line. The distance tests share
 * `test_lips`, an elliptic outline whose numbers the expected ratios are traced from. The window
 * tests drive one `EventWindow` through `feed`, so a test that calls it twice continues the same
 * window and its cooldown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "detection_log_writer.h"
#include "gesture.h"
#include "thresholds.h"

namespace morvo::detector {

using namespace std::chrono_literals;

// Lips 100 px wide and 30 px high around (200, 100), as the face mesh outlines them.
Lips test_lips() {
    Lips lips;
    for (int i = 0; i < 20; ++i) {
        // Twenty steps round the ellipse: i = 0 gives (250, 100), the left corner, and i = 10
        // gives (150, 100), the right one, so the outline passes through both corners set below.
        const float a = 2 * 3.14159265f * i / 20;
        lips.outline.push_back({200 + 50 * std::cos(a), 100 + 15 * std::sin(a)});
    }
    lips.right_corner = {150, 100};
    lips.left_corner = {250, 100};
    lips.width = 100;
    return lips;
}

TEST(AtTheLips, WhichJointPositionsCount) {
    const Lips lips = test_lips();
    struct Case {
        const char* where;
        Point joint;
        float thickness;
        bool at_mouth;
    };
    // Distances in lip widths from the outline; a joint lies inside its
    // finger, so half the finger's width counts too.
    const Case cases[] = {
        {"fingertip on the middle of the lips", {200, 100}, 0, true},
        {"fingertip at a corner", {252, 100}, 0, true},
        {"fingertip just above the upper lip", {200, 75}, 0, true},
        {"side of a finger along the lower lip", {200, 140}, 20, true},
        {"knuckle pressed under the lower lip", {215, 145}, 17, true},
        {"chin resting on a knuckle, a lip width below", {200, 215}, 17, false},
        {"jaw beside the mouth", {300, 160}, 17, false},
        {"knuckle beside the corner, as the same distance above counts", {265, 100}, 0, false},
        {"fingertip as far above the upper lip", {200, 70}, 0, true},
        {"cheek beside the corner", {290, 80}, 0, false},
        {"side of the nose", {170, 30}, 0, false},
    };
    for (const auto& c : cases) {
        const float ratio = lips_distance_ratio({c.joint}, lips, c.thickness);
        EXPECT_EQ(ratio <= Thresholds::kLipsReach, c.at_mouth) << c.where << ": " << ratio;
    }
}

TEST(AtTheLips, NearestJointCountsInLipWidths) {
    const Lips lips = test_lips();
    EXPECT_FLOAT_EQ(lips_distance_ratio({{200, 100}, {900, 900}}, lips), 0);  // one inside is enough
    // The lowest outline point is (200, 115), so (200, 165) lies 50 px off, or 0.5 of the 100 px
    // width; the far joint is ignored.
    EXPECT_NEAR(lips_distance_ratio({{900, 900}, {200, 165}}, lips), 0.5f, 0.01f);
    // A thickness of 20 takes 20 px off the 50, giving 0.3; 80 would go below zero and is held at
    // 0. No joints, or lips with no outline, give infinity.
    EXPECT_NEAR(lips_distance_ratio({{200, 165}}, lips, 20), 0.3f, 0.01f);
    EXPECT_FLOAT_EQ(lips_distance_ratio({{200, 165}}, lips, 80), 0);  // never below zero
    EXPECT_TRUE(std::isinf(lips_distance_ratio({}, lips)));
    EXPECT_TRUE(std::isinf(lips_distance_ratio({{200, 100}}, Lips{})));
}

TEST(AtTheLips, LipsFromTheFaceMesh) {
    // Only four points are set in a 468-point mesh: indices 61 and 291 become the corners, whose
    // 100 px gap is the width, and 0 and 17 the middle of the upper and lower lip. A mesh of ten
    // points yields no outline.
    std::vector<Point> mesh(468, Point{0, 0});
    mesh[61] = {150, 100};  // right corner
    mesh[291] = {250, 100};  // left corner
    mesh[0] = {200, 85};
    mesh[17] = {200, 115};
    const Lips lips = lips_from_mesh(mesh);
    EXPECT_EQ(lips.outline.size(), 20u);
    EXPECT_FLOAT_EQ(lips.width, 100);
    EXPECT_TRUE(lips_from_mesh(std::vector<Point>(10)).outline.empty());
}

TEST(AtTheLips, TheShorterReachBesideTheCornersFollowsATiltedHead) {
    // The test lips turned a quarter turn about their middle.
    Lips lips = test_lips();
    // Maps (x, y) to (200 - (y - 100), 100 + (x - 200)); for example the left corner (250, 100)
    // goes to (200, 150), matching the corner set below.
    for (auto& p : lips.outline) p = {200 - (p.y - 100), 100 + (p.x - 200)};
    lips.right_corner = {200, 50};
    lips.left_corner = {200, 150};
    // Both joints are 15 px off the outline, but the one past a corner counts `kLipsSideStretch`
    // times more, so the stretch follows the line of the corners, not the frame's axes.
    EXPECT_NEAR(lips_distance_ratio({{230, 100}}, lips), 0.15f, 0.01f);  // beside the lips' middle
    EXPECT_NEAR(lips_distance_ratio({{200, 165}}, lips), 0.15f * Thresholds::kLipsSideStretch, 0.01f);  // beyond a corner
}

TEST(AtTheLips, LipsGuessedFromTheFaceBox) {
    // A face 200 px wide gives lips 80 wide. The joint 40 px below the middle is expected at (40 -
    // 80 / 6) / 80, so the guessed lower lip lies 80 / 6 px below the middle.
    const Lips lips = lips_around({320, 300}, 200);
    EXPECT_FLOAT_EQ(lips.width, 80);
    EXPECT_FLOAT_EQ(lips_distance_ratio({{320, 300}}, lips), 0);
    EXPECT_NEAR(lips_distance_ratio({{320, 340}}, lips), (40 - 80 / 6.0f) / 80, 0.02f);
}

class EventWindowTest : public ::testing::Test {
protected:
    // A 1 s window, a share of 0.6, 4 and a 10 s cooldown, with the frames 125 ms apart.
    EventWindow window{1000ms, 0.6f, 4, 10s};
    EventWindow::Clock::time_point t0{};
    // Feeds verdicts 125 ms apart (8 frames a second); returns the frame
    // numbers that produced events.
    std::vector<int> feed(const std::string& verdicts, int offset = 0) {
        std::vector<int> events;
        for (size_t i = 0; i < verdicts.size(); ++i)
            if (window.add(t0 + (offset + static_cast<int>(i)) * 125ms, verdicts[i] == 'x')) events.push_back(offset + i);
        return events;
    }
};

TEST_F(EventWindowTest, MostFramesOfASecondMakeOneEvent) {
    // Going by the expected frames, the event needs six of the x frames up to 13, not one per
    // frame once the share is met, and only one event comes.
    EXPECT_EQ(feed("........xxxxxxxxxxxxxxxx"), std::vector<int>{13});
}

TEST_F(EventWindowTest, BriefTouchesAndFlickerMakeNone) {
    EXPECT_EQ(feed("..xxx......x.x.x.x.x..xx..x"), std::vector<int>{});
}

TEST_F(EventWindowTest, CooldownHoldsTheNextEventBack) {
    // The first event comes on frame 3, at 375 ms; the later x frames fall in the cooldown. The
    // second feed continues the same window at frame 84 (10.5 s), and its event on frame 87 needs
    // four fresh verdicts.
    EXPECT_EQ(feed("xxxxxxxxxx........xxxxxxxx"), std::vector<int>{3});
    // 10 s after the first event the fingers are still at the mouth.
    EXPECT_EQ(feed("xxxxxxxx", 84), std::vector<int>{87});
}

TEST_F(EventWindowTest, FramesBeforeTheLastWindowOfTheCooldownCountForNothing) {
    EXPECT_FALSE(window.counts_from());
    EXPECT_EQ(feed("xxxx"), std::vector<int>{3});
    ASSERT_TRUE(window.counts_from());
    // The cooldown ends at 375 ms + 10 s; one window earlier is the first frame that can still sit
    // in a window judged after it.
    EXPECT_EQ(*window.counts_from(), t0 + 375ms + 10s - 1000ms);
    // A detector that skips the frames before then alerts on the same frame
    // as one that analysed them all.
    EventWindow resting{1000ms, 0.6f, 4, 10s};
    for (int i = 0; i < 4; ++i) (void)resting.add(t0 + i * 125ms, true);
    ASSERT_EQ(resting.counts_from(), window.counts_from());
    const auto counts_from = *window.counts_from();
    std::optional<int> all, skipping;
    for (int i = 4; i < 100; ++i) {
        const auto when = t0 + i * 125ms;
        if (window.add(when, true) && !all) all = i;
        if (when >= counts_from && resting.add(when, true) && !skipping) skipping = i;
    }
    // Frame 83 is 10 375 ms, the first frame at the cooldown's end.
    EXPECT_EQ(all, 83);
    EXPECT_EQ(skipping, all);
}

TEST(DetectionLine, StartsWithTheLocalTimestamp) {
    // The expected text is formatted with `localtime_r` and `strftime`, so the test holds in any
    // time zone. With empty details the line is the timestamp alone, with no trailing space.
    const std::time_t t = 1741944413;
    std::tm tm{};
    localtime_r(&t, &tm);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &tm);
    EXPECT_EQ(detection_line(t, "score=0.90"), std::string(expected) + " score=0.90");
    EXPECT_EQ(detection_line(t, ""), expected);
}

}  // namespace morvo::detector
