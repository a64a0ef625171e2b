/*
 * Checks that check_camera resolves a source the way the detector will open it. An empty or
 * numeric source means a device node under the given dev directory; anything else is a file path
 * or pipeline taken as given.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "watching/camera_check.h"
#include "test_home.h"

namespace morvo {

namespace fs = std::filesystem;

class CameraCheckTest : public testing::TempHomeTest {};

TEST_F(CameraCheckTest, FollowsTheSourceTheDetectorWillOpen) {
    const fs::path dev = root_ / "dev";
    // video2 exists but is a directory, so it is reported missing, the same as an absent node.
    fs::create_directories(dev / "video2");  // not a device at all
    const fs::path clip = root_ / "clip.avi";
    std::ofstream(clip) << "frames";
    const std::string pipeline = "videotestsrc ! appsink";

    struct Case {
        std::string source;
        CameraState state;
        std::string checked;
    };
    // An empty source checks device 0. The pipeline is not looked up on disk and counts as ready.
    const Case cases[] = {
        {"", CameraState::Missing, (dev / "video0").string()},
        {"3", CameraState::Missing, (dev / "video3").string()},
        {"2", CameraState::Missing, (dev / "video2").string()},
        {clip.string(), CameraState::Ready, clip.string()},
        {(root_ / "gone.avi").string(), CameraState::Missing, (root_ / "gone.avi").string()},
        {pipeline, CameraState::Ready, pipeline},
    };
    for (const auto& c : cases) {
        const CameraCheck check = check_camera(c.source, dev);
        EXPECT_EQ(camera_state_name(check.state), std::string(camera_state_name(c.state))) << c.source;
        EXPECT_EQ(check.source, c.checked) << c.source;
    }
}

}  // namespace morvo
