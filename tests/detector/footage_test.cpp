// The detector on real footage (read from ../shared/footage, never copied):
// the clips where it used to alert with no hand at the mouth stay quiet, and
// so does a can at the lips; the real hands at the mouth still alert, and an
// alert marked "not biting" is held back on a replay while the other hands
// at the mouth still alert.
// A clone without the footage beside it skips these, unless
// MORVO_REQUIRE_FOOTAGE=1 (as in CI) makes the missing footage a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "eval_run.h"

namespace morvo::evaluation {

namespace fs = std::filesystem;

class Footage : public ::testing::Test {
protected:
    void SetUp() override {
        if (fs::is_directory(MORVO_FOOTAGE)) return;
        const char* required = std::getenv("MORVO_REQUIRE_FOOTAGE");
        if (required && std::string(required) == "1")
            FAIL() << "the footage is missing: no folder " << MORVO_FOOTAGE;
        GTEST_SKIP() << "no footage at " << MORVO_FOOTAGE << " (the shared folder beside the clone)";
    }
    static void SetUpTestSuite() { fresh_ = new detector::Pipeline(MORVO_MODELS); }
    static void TearDownTestSuite() {
        delete fresh_;
        fresh_ = nullptr;
    }
    std::vector<Alert> alerts(const std::string& file) {
        const fs::path clip = fs::path(MORVO_FOOTAGE) / file;
        if (!fs::exists(clip)) ADD_FAILURE() << clip << " is missing";
        return footage_alerts(clip, *fresh_);
    }
    static detector::Pipeline* fresh_;
};

detector::Pipeline* Footage::fresh_ = nullptr;

std::string listed(const std::vector<Alert>& alerts) {
    std::string out;
    for (const auto& a : alerts) out += std::to_string(a.seconds) + " s ";
    return out;
}

TEST_F(Footage, KnucklesPressedToTheMouthAlertAndLookingDownAtTheDeskDoesNot) {
    const auto times = alerts("rw_webcam.mp4");
    // 8-9 s: knuckles and fingers at the mouth (right); about 43 s: a touch of
    // half a second (may alert or not); 20 s: looking down, no hand (wrong).
    bool right = false;
    for (const auto& a : times) {
        if (a.seconds >= 8.0 && a.seconds <= 10.0) right = true;
        else EXPECT_TRUE(a.seconds >= 43.0 && a.seconds <= 44.6) << "a false alarm at " << a.seconds << " s";
    }
    EXPECT_TRUE(right) << "alerts: " << listed(times);
}

TEST_F(Footage, BothHandsOverTheMouthAlert) {
    const auto times = alerts("hg_face.avi");
    ASSERT_FALSE(times.empty());
    for (const auto& a : times) EXPECT_TRUE(a.seconds >= 20.8 && a.seconds <= 35.0) << "an alert at " << a.seconds << " s";
}

TEST_F(Footage, ASpeakerWithHandsAtHisWaistAndRaisedHandsStayQuiet) {
    for (const char* file : {"lia_ted1.mp4", "ms_face.mp4", "hz_v1.mp4", "lp_d12.mp4"})
        EXPECT_EQ(listed(alerts(file)), "") << file;
}

TEST_F(Footage, ACanAtTheLipsStaysQuietWhileAFingerAndAPalmOnThemAlert) {
    // Two men in a cab drinking from cans, the nearer one for 3 s at a time.
    EXPECT_EQ(listed(alerts("ab_eat2.mp4")), "");
    // A bent finger on the lower lip (0.3-2.7 s); the palm flat over mouth
    // and nose (5.5-8.5 s), after a fist that goes unseen.
    const auto finger = alerts("ab_cover2.mp4"), palm = alerts("ab_cover3.mp4");
    ASSERT_FALSE(finger.empty());
    EXPECT_LE(finger.front().seconds, 3.7) << listed(finger);
    ASSERT_FALSE(palm.empty());
    EXPECT_TRUE(palm.front().seconds >= 5.5 && palm.front().seconds <= 9.5) << listed(palm);
}

TEST_F(Footage, AnAlertMarkedNotBitingIsHeldBackWhileOtherHandsAtTheMouthStillAlert) {
    // Say the man covering his mouth and nose with both hands (hg_face, about
    // 21 s) was not biting: his palms pressed together over the lips ten
    // seconds later, and the other man's knuckles at his mouth, still alert.
    const auto hands = alerts("hg_face.avi"), knuckles = alerts("rw_webcam.mp4");
    ASSERT_GE(hands.size(), 2u) << listed(hands);
    ASSERT_TRUE(hands.front().pose);
    const std::vector<detector::Pose> marked = {*hands.front().pose};

    const auto replayed = without_marked(hands, marked);
    EXPECT_EQ(listed(replayed), listed({hands.begin() + 1, hands.end()}));
    const auto other = without_marked(knuckles, marked);
    EXPECT_EQ(listed(other), listed(knuckles));
}

}  // namespace morvo::evaluation
