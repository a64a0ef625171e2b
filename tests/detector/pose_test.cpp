/*
 * Tests the hand-pose helpers and the marked-pose file reader. pose_at_lips places hand landmarks
 * relative to the lips in face widths, pose_distance and nearest_pose_distance compare poses, and
 * pose_text and parse_pose turn them into text and back. MarkedPoses reads a log of marked poses
 * and follows it as it changes. The helpers below build a synthetic hand and level lips, and turn
 * and scale a whole scene to show that the pose stays the same.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "marked_poses.h"
#include "pose.h"
#include "thresholds.h"

namespace morvo::detector {

namespace {

// A hand of 21 landmarks spread over (100..300, 200..300), and lips 100 px
// wide around (200, 150) in a face 250 px wide.
Hand test_hand() {
    Hand hand;
    hand.presence = 1;
    // x runs from 100 to 300 in steps of 10, and y cycles through 200, 205 ... 230 every seven
    // landmarks.
    for (int i = 0; i < 21; ++i) hand.landmarks.push_back({100.0f + 10 * i, 200.0f + 5 * (i % 7)});
    return hand;
}

Lips level_lips(Point mid, float width) {
    Lips lips;
    // The person's right corner is at the smaller x, as seen facing the camera.
    lips.right_corner = {mid.x - width / 2, mid.y};
    lips.left_corner = {mid.x + width / 2, mid.y};
    lips.width = width;
    return lips;
}

// The same scene seen turned by `radians` about the origin, and scaled.
Point seen(Point p, float radians, float scale) {
    // A rotation about the origin followed by a uniform scale.
    return {scale * (p.x * std::cos(radians) - p.y * std::sin(radians)),
            scale * (p.x * std::sin(radians) + p.y * std::cos(radians))};
}

}  // namespace

TEST(HandPose, IsTheSameWhereverAndHoweverLargeTheFaceIsInTheFrame) {
    const Hand hand = test_hand();
    const Lips lips = level_lips({200, 150}, 100);
    const auto pose = pose_at_lips(hand, lips, 250);
    ASSERT_TRUE(pose);
    // The first joint, (100, 200): 100 px towards the person's right and 50
    // px below the lips' middle, in face widths.
    EXPECT_NEAR(pose->joints[0].x, -0.4f, 1e-5f);
    // (100 - 200) / 250 = -0.4 and (200 - 150) / 250 = 0.2.
    EXPECT_NEAR(pose->joints[0].y, 0.2f, 1e-5f);

    for (const float radians : {0.0f, 0.3f, -0.5f}) {
        for (const float scale : {0.5f, 1.0f, 2.0f}) {
            Hand moved = hand;
            for (auto& p : moved.landmarks) p = seen(p, radians, scale);
            Lips turned = lips;
            turned.right_corner = seen(lips.right_corner, radians, scale);
            turned.left_corner = seen(lips.left_corner, radians, scale);
            // The width and the face width are lengths, so they scale but do not turn.
            turned.width = lips.width * scale;
            const auto again = pose_at_lips(moved, turned, 250 * scale);
            ASSERT_TRUE(again);
            EXPECT_NEAR(pose_distance(*pose, *again), 0, 1e-4f) << radians << " rad, x" << scale;
        }
    }
}

TEST(HandPose, NeedsAWholeHandAndLips) {
    Hand cut = test_hand();
    // With 20 landmarks left the hand is incomplete. Default lips and a face width of 0 are
    // refused as well.
    cut.landmarks.pop_back();
    EXPECT_FALSE(pose_at_lips(cut, level_lips({200, 150}, 100), 250));
    EXPECT_FALSE(pose_at_lips(test_hand(), Lips{}, 250));
    EXPECT_FALSE(pose_at_lips(test_hand(), level_lips({200, 150}, 100), 0));
}

TEST(HandPose, DistanceIsTheMeanJointDistanceInFaceWidths) {
    const Pose a = *pose_at_lips(test_hand(), level_lips({200, 150}, 100), 250);
    struct Case {
        const char* what;
        float dx, dy;     // every joint moved by this much (face widths)
        int joints;       // how many of the 21
        float distance;
    };
    const Case cases[] = {
        {"the same pose", 0, 0, 21, 0},
        {"the whole hand a tenth of a face width lower", 0, 0.1f, 21, 0.1f},
        {"the whole hand moved 0.3 along and 0.4 down", 0.3f, 0.4f, 21, 0.5f},
        {"one fingertip moved by 0.42 face widths", 0.42f, 0, 1, 0.02f},
    };
    for (const auto& c : cases) {
        Pose b = a;
        // Joints are moved from the last one backwards. One joint moved 0.42 out of 21 gives a
        // mean of 0.02, and a move of (0.3, 0.4) gives 0.5 for every joint.
        for (int i = 0; i < c.joints; ++i) b.joints[20 - i] = {b.joints[20 - i].x + c.dx, b.joints[20 - i].y + c.dy};
        EXPECT_NEAR(pose_distance(a, b), c.distance, 1e-5f) << c.what;
        EXPECT_NEAR(pose_distance(b, a), c.distance, 1e-5f) << c.what;
    }
    // With no poses to compare against, the distance is infinite.
    EXPECT_TRUE(std::isinf(nearest_pose_distance(a, {})));
}

TEST(HandPose, TextKeepsThreeDecimalsAndRefusesAnythingElse) {
    const Pose pose = *pose_at_lips(test_hand(), level_lips({200, 150}, 100), 250);
    const std::string text = pose_text(pose);
    const auto back = parse_pose(text);
    ASSERT_TRUE(back);
    EXPECT_LT(pose_distance(pose, *back), 0.001f);
    // "-0.400 0.200 " is the first joint's two numbers, 13 characters long.
    EXPECT_EQ(text.substr(0, 13), "-0.400 0.200 ");
    EXPECT_TRUE(parse_pose(" " + text + " "));
    // Refused: an empty text, the last number dropped, an extra number, a trailing word, and nan
    // in place of the first number.
    for (const std::string& bad : {std::string(""), text.substr(0, text.rfind(' ')), text + " 1.0", text + " x",
                                  "nan " + text.substr(text.find(' ') + 1)})
        EXPECT_FALSE(parse_pose(bad)) << bad;
}

TEST(MarkedPoses, ReadsTheAppsFileAndNoticesWhenItChanges) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("morvo-marked-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(file);
    const Pose pose = *pose_at_lips(test_hand(), level_lips({200, 150}, 100), 250);
    MarkedPoses marked(file);
    // size and nearest follow the file's current content with no reload call, before and after it
    // exists.
    EXPECT_EQ(marked.size(), 0u);  // no file yet
    EXPECT_TRUE(std::isinf(marked.nearest(pose)));

    {
        std::ofstream out(file);
        out << "2025-03-14 09:26:53 " << pose_text(pose) << "\n"
            << "2025-03-14 09:27:10 cut sh\n"
            << "\n";
    }
    EXPECT_EQ(marked.size(), 1u);  // the line that is not a pose is passed over
    EXPECT_LT(marked.nearest(pose), Thresholds::kMarkedPoseReach);

    // The app replaces the file as a whole.
    const std::filesystem::path next = file.string() + ".new";
    {
        std::ofstream out(next);
        Pose other = pose;
        for (auto& j : other.joints) j.y += 1;
        out << "2025-03-15 10:00:00 " << pose_text(other) << "\n";
    }
    // The rename puts a new file in place of the old one, and the reader must pick it up.
    std::filesystem::rename(next, file);
    EXPECT_EQ(marked.size(), 1u);
    // Every joint is one face width lower, so the mean distance is 1.0.
    EXPECT_NEAR(marked.nearest(pose), 1.0f, 0.001f);

    std::filesystem::remove(file);  // forgotten
    EXPECT_EQ(marked.size(), 0u);
}

TEST(MarkedPoses, OnlyTheNewestPosesAtTheEndOfAHugeFileCountAndTheRestIsSaidToBeLeftOut) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("morvo-marked-huge-" + std::to_string(::getpid()) + ".log");
    const Pose pose = *pose_at_lips(test_hand(), level_lips({200, 150}, 100), 250);
    auto shifted = [&pose](int i) {
        Pose p = pose;
        for (auto& j : p.joints) j.y += 0.01f * static_cast<float>(i);
        return p;
    };
    {
        std::ofstream out(file);
        // 3 << 20 bytes is 3 MiB.
        out << std::string(size_t{3} << 20, 'x') << "\n";  // one line of 3 MiB, never read
        for (int i = 0; i < 1200; ++i) out << "2025-03-14 09:26:53 " << pose_text(shifted(i)) << "\n";
    }
    ::testing::internal::CaptureStdout();
    MarkedPoses marked(file);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(marked.size(), 1000u);
    EXPECT_LT(marked.nearest(shifted(1199)), 0.001f);
    // Poses 200 to 1199 are kept. Pose 0 is nearest to pose 200, which is 200 * 0.01 = 2.0 away.
    EXPECT_NEAR(marked.nearest(shifted(0)), 2.0f, 0.01f);  // the oldest kept is the 200th
    // rfind at position 0 returning 0 means the output starts with this text.
    EXPECT_EQ(said.rfind("left out: poses marked not biting beyond the newest 1000", 0), 0u) << said;
    std::filesystem::remove(file);
}

}  // namespace morvo::detector
