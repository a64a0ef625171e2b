/*
 * Tests CameraWait, which retries a start at a fixed interval while the camera is busy. The start
 * callback calls begin again to report a busy camera, as the detector does. The wait ends on a
 * successful start, on a failure for any other reason, or on cancel. A cancel made during an
 * attempt must outlast that attempt's busy report.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "watching/camera_wait.h"
#include "test_home.h"

namespace morvo {

using namespace std::chrono_literals;

using testing::eventually;

class CameraWaiting : public testing::TempHomeTest {};

TEST_F(CameraWaiting, TriesAgainUntilTheCameraIsFreeThenStops) {
    std::atomic<int> attempts{0};
    std::string started_with;
    // The pointer lets the start callback reach the wait it belongs to, which is built only after
    // the lambda.
    CameraWait* self = nullptr;
    // Busy twice (the detector's report begins the wait again), then free.
    CameraWait wait(
        [&](const DetectorSettings& s) -> Result<std::string> {
            if (++attempts < 3) {
                self->begin(s);
                return Error{"Camera 0 is busy (used by another program)"};
            }
            started_with = s.alert + " " + s.camera;
            return std::string("started");
        },
        40ms);
    self = &wait;
    EXPECT_FALSE(wait.waiting());
    wait.begin({"chime", 40, "/dev/video2"});
    EXPECT_TRUE(wait.waiting());
    ASSERT_TRUE(eventually([&] { return !wait.waiting(); }));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(started_with, "chime /dev/video2");
    // Several more intervals pass to show that no attempt follows a success.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(attempts, 3);  // nothing more once started
    // The 40 ms interval is logged as whole seconds, so it reads 0 s.
    EXPECT_NE(log_text().find("[WARN] Waiting for the camera (in use by another program): trying again every 0 s"),
              std::string::npos);
    EXPECT_NE(log_text().find("[INFO] The camera is free again: detection resumed"), std::string::npos);
}

TEST_F(CameraWaiting, StopsWhenCancelledOrWhenTheStartFailsForAnotherReason) {
    std::atomic<int> attempts{0};
    CameraWait wait(
        [&](const DetectorSettings&) -> Result<std::string> {
            ++attempts;
            return Error{"Detector exited during startup with status 256 (exit code 1)"};
        },
        40ms);
    wait.begin({"silent", std::nullopt, ""});
    // A cancel right after begin keeps the first attempt from ever running.
    wait.cancel();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(attempts, 0);
    EXPECT_FALSE(wait.waiting());
    EXPECT_NE(log_text().find("[INFO] Stopped waiting for the camera"), std::string::npos);

    wait.begin({"silent", std::nullopt, ""});
    ASSERT_TRUE(eventually([&] { return !wait.waiting(); }));
    // A failure other than a busy camera ends the wait after a single attempt, logged as an error.
    EXPECT_EQ(attempts, 1);
    EXPECT_NE(log_text().find("[ERROR] Stopped waiting for the camera: Detector exited during startup"),
              std::string::npos);
}

}  // namespace morvo

namespace morvo {

// Inside one attempt, cancel runs before the busy report's begin. That begin must not re-arm the
// wait, so exactly one attempt is seen and the wait stays off.
TEST_F(CameraWaiting, AStopWhileATryIsUnderWayIsNotUndoneByItsBusyCamera) {
    CameraWait* self = nullptr;
    std::atomic<int> attempts{0};
    CameraWait wait(
        [&](const DetectorSettings& s) -> Result<std::string> {
            ++attempts;
            self->cancel();  // the user presses Stop waiting while the detector starts
            self->begin(s);  // ... and the detector then reports the camera busy
            return Error{"Camera 0 is busy (used by another program)"};
        },
        30ms);
    self = &wait;
    wait.begin({"silent", std::nullopt, ""});
    ASSERT_TRUE(eventually([&] { return attempts >= 1; }));
    // Several intervals pass, so a re-armed wait would have tried again by now.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(wait.waiting());
    EXPECT_EQ(attempts, 1);
}

}  // namespace morvo
