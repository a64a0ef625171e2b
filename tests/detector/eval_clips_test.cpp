// A small part of the labelled evaluation set, whose outcomes must hold:
// biting styles that fire, resting and other poses that do not, and faces
// found far from the camera.
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <map>
#include <optional>
#include <string>

#include "eval_run.h"
#include "eval_set.h"
#include "thresholds.h"

namespace morvo::evaluation {

namespace {

struct Expected {
    const char* clip;
    bool fired;
};

class EvaluationClips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cv::setNumThreads(1);
        for (auto& clip : build_set(MORVO_TEST_PHOTOS, MORVO_MODELS, {.distances = true, .max_faces = 2, .only = {}, .retakes = 0}))
            clips_.emplace(clip.name, std::move(clip));
        runner_.emplace(MORVO_MODELS);
    }
    static void TearDownTestSuite() {
        runner_.reset();
        clips_.clear();
    }
    static ClipOutcome run(const std::string& name, std::chrono::milliseconds length = kClipLength) {
        const auto it = clips_.find(name);
        if (it == clips_.end()) ADD_FAILURE() << "no clip " << name;
        return it == clips_.end() ? ClipOutcome{} : runner_->run(it->second.frame, length);
    }
    static void expect_all(const std::vector<Expected>& table) {
        for (const auto& e : table) EXPECT_EQ(run(e.clip).fired, e.fired) << e.clip;
    }

    static inline std::map<std::string, Clip> clips_;
    static inline std::optional<ClipRunner> runner_;
};

}  // namespace

TEST_F(EvaluationClips, BitingStylesFire) {
    expect_all({
        {"sample1-1 fingertip at the lips, centre, right hand", true},
        {"sample1-1 fingertip at the lips, centre, left hand", true},
        {"sample1-2 fingertip at the lips, corner, left hand", true},
        {"sample1-1 fingertip between the teeth, centre, right hand", true},
        {"sample1-2 side of a finger at the mouth, level, right hand", true},
        {"sample1-1 knuckle at the mouth, tilted, left hand", true},
        // No palm is found here: only the hand landmarks run on the mouth find it.
        {"sample1-2 fingertip between the teeth, side, right hand", true},
    });
}

TEST_F(EvaluationClips, RestsAndOtherPosesDoNot) {
    expect_all({
        {"sample1-1 alone", false},
        {"sample1-1 chin resting on a hand, fist, right hand", false},
        {"sample1-2 chin resting on a hand, fingers, left hand", false},
        {"sample1-1 jaw resting on a hand, fist, left hand", false},
        {"sample1-1 jaw resting on a hand, fingers, right hand", false},
        {"sample1-1 thinking pose, left hand", false},
        {"sample1-2 phone at the ear, left hand", false},
        {"sample1-1 drinking from a bottle, left hand", false},
        {"sample1-2 hand raised beside the face, left hand", false},
        {"sample1-1 fingertip at the temple, left hand", false},
    });
}

TEST_F(EvaluationClips, FacesFoundFarFromTheCamera) {
    for (const char* name : {"sample1-1 alone at 12 %", "sample1-1 alone at 8 %", "sample1-2 alone at 8 %"}) {
        const ClipOutcome out = run(name);
        EXPECT_EQ(out.face_frames, out.frames) << name;
        EXPECT_FALSE(out.fired) << name;
    }
    EXPECT_TRUE(run("sample1-1 fingertip at 12 %").fired);
}

TEST_F(EvaluationClips, AHandHeldAtTheMouthStaysFollowed) {
    // Its wrist is out of the frame, where the hand model guesses it.
    const ClipOutcome out = run("sample1-1 fingertip at the lips, slanted, right hand", std::chrono::seconds(5));
    EXPECT_GT(out.hand_frames, out.frames * 3 / 4);
    EXPECT_EQ(out.lost_frames, 0);
}

TEST_F(EvaluationClips, AHandRaisedToTheMouthIsFoundWhileTheOtherIsFollowed) {
    // The bite, with the other hand raised beside the face as well.
    const cv::Mat& alone = clips_.at("sample1-1 alone").frame;
    const cv::Mat& raised = clips_.at("sample1-1 hand raised beside the face, left hand").frame;
    cv::Mat both = clips_.at("sample1-1 fingertip at the lips, centre, right hand").frame.clone(), other;
    cv::absdiff(raised, alone, other);
    cv::cvtColor(other, other, cv::COLOR_BGR2GRAY);
    raised.copyTo(both, other > 0);
    EXPECT_TRUE(runner_->run(both).fired);
}

TEST_F(EvaluationClips, AFollowedHandIsAnalysedLessOften) {
    // Each frame with a hand runs the costly hand model: fewer of them, and
    // fewer still while the hand is away from the mouth.
    const auto length = std::chrono::seconds(10);
    const ClipOutcome alone = run("sample1-1 alone", length),
                      at_mouth = run("sample1-1 knuckle at the mouth, tilted, left hand", length),
                      away = run("sample1-2 hand raised beside the face, left hand", length);
    EXPECT_EQ(alone.hand_frames, 0);
    for (const auto& hand : {at_mouth, away}) EXPECT_GT(hand.hand_frames, hand.frames / 2);
    EXPECT_LT(at_mouth.frames, alone.frames - 5);  // 8 frames a second without a hand, 3.5 with one at the mouth
    EXPECT_LT(away.frames, at_mouth.frames - 2);   // and 3 with one away from it
}

namespace {

// One session of the pipeline and its alert rule over frames played in turn.
struct Session {
    detector::Pipeline pipeline{MORVO_MODELS};
    detector::EventWindow window = detector::alert_window();
    detector::Pipeline::Clock::time_point when{};

    struct Played {
        int frames = 0, face_frames = 0;
        bool fired = false;
    };
    // Plays the frame for the length, every other analysed frame `other`
    // instead when given (something flickering).
    Played play(const cv::Mat& frame, std::chrono::milliseconds length, const cv::Mat& other = {}) {
        Played out;
        for (const auto end = when + length; when < end; when += pipeline.frame_gap()) {
            const bool odd = out.frames % 2 == 1 && !other.empty();
            const auto v = pipeline.analyse(odd ? other : frame, when);
            out.frames++;
            out.face_frames += v.face;
            out.fired = window.add(when, v.at_mouth).has_value() || out.fired;
        }
        return out;
    }
};

}  // namespace

TEST_F(EvaluationClips, ASquareThatKeepsChangingBelowTheFaceLeavesTheSearchesAtTheMouthTheirTurns) {
    // Found only by the searches around the mouth, with something flickering
    // in a corner of the wide square below the face (a screen, a lamp).
    const cv::Mat& bite = clips_.at("sample1-2 fingertip between the teeth, side, right hand").frame;
    cv::Mat lit = bite.clone();
    const int side = bite.cols / 8;
    cv::rectangle(lit, cv::Rect(0, bite.rows - side, side, side), cv::Scalar(255, 255, 255), cv::FILLED);
    EXPECT_TRUE(Session().play(bite, kClipLength, lit).fired);
}

TEST_F(EvaluationClips, SomeoneSittingStillIsKeptAndFollowedWhenTheyMoveOrLeave) {
    auto aside = [](const cv::Mat& frame) {
        cv::Mat moved;
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, frame.cols / 5.0, 0, 1, 0);
        cv::warpAffine(frame, moved, shift, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        return moved;
    };
    Session session;
    const cv::Mat& alone = clips_.at("sample1-1 alone").frame;
    const auto still = session.play(alone, std::chrono::milliseconds(2500));
    EXPECT_EQ(still.face_frames, still.frames);
    EXPECT_FALSE(still.fired);
    // Moved aside with a finger at the lips: the face is looked for where it is now.
    EXPECT_TRUE(session
                    .play(aside(clips_.at("sample1-1 fingertip at the lips, centre, right hand").frame),
                          std::chrono::milliseconds(1500))
                    .fired);
    const auto moved = session.play(aside(alone), std::chrono::seconds(4));
    EXPECT_EQ(moved.face_frames, moved.frames);
    // Gone, a plain wall where they sat: let go once the face is held no longer.
    const cv::Mat wall(alone.size(), alone.type(), cv::Scalar(120, 130, 140));
    session.play(wall, detector::Thresholds::kFaceHold + std::chrono::milliseconds(400));
    EXPECT_EQ(session.play(wall, std::chrono::seconds(1)).face_frames, 0);
}

}  // namespace morvo::evaluation
