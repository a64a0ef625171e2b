/*
 * Tests camera listing and camera choice against a fake dev directory and a fixed table of
 * capability answers. list_cameras keeps nodes that can capture video, ordered by the number in
 * the name. choose_camera returns the wanted node when it is listed; otherwise it returns the
 * first camera with a note naming both.
 */
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <map>

#include "supervisor/camera_devices.h"
#include "test_home.h"

namespace morvo {

using testing::write_text;

// What a laptop with a docked webcam answers: each camera has a metadata
// node beside it, and one node is not V4L2 at all.
class CameraDevices : public testing::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        dev_ = root_ / "dev";
        for (const char* node : {"video0", "video1", "video2", "video3", "video10", "video11", "videoX", "media0"})
            write_text(dev_ / node, "");
    }
    QueryCaps answers() const {
        return [this](const std::filesystem::path& p) -> std::optional<DeviceCaps> {
            static const std::map<std::string, DeviceCaps> table = {
                {"video0", {"Integrated Camera: Integrated C", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING}},
                {"video1", {"Integrated Camera: Integrated C", V4L2_CAP_META_CAPTURE}},
                {"video2", {"Integrated Camera: Integrated I", V4L2_CAP_VIDEO_CAPTURE}},
                {"video10", {"HD Pro Webcam C920", V4L2_CAP_VIDEO_CAPTURE_MPLANE}},
                {"video11", {"HD Pro Webcam C920", V4L2_CAP_META_CAPTURE}},
                {"videoX", {"not a node name", V4L2_CAP_VIDEO_CAPTURE}},
            };
            // Lookup is by file name alone, so every node outside the table, media0 included, gets
            // no answer.
            const auto it = table.find(p.filename());
            if (it == table.end()) return std::nullopt;  // video3: not V4L2
            return it->second;
        };
    }
    std::filesystem::path dev_;
};

TEST_F(CameraDevices, ListsCaptureNodesByIndexWithTheirNames) {
    const auto cameras = list_cameras(dev_, answers());
    // Three remain: video0, video2 and video10. video1 and video11 only capture metadata, video3
    // and media0 get no answer, and videoX has no number.
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0].name, "Integrated Camera: Integrated C");
    EXPECT_EQ(cameras[0].index, 0);
    EXPECT_EQ(cameras[1].path, (dev_ / "video2").native());
    // The order is numeric; sorted as text, video10 would land before video2.
    EXPECT_EQ(cameras[2].index, 10);  // after 2, not between 1 and 2
    EXPECT_EQ(cameras[2].name, "HD Pro Webcam C920");
    // A missing dev directory yields an empty list, not an error.
    EXPECT_TRUE(list_cameras(root_ / "no-such-dev", answers()).empty());
}

TEST_F(CameraDevices, TheChosenOneWhenThereElseTheFirstWithANote) {
    const auto cameras = list_cameras(dev_, answers());
    // A wanted node that exists but is not a listed camera, such as the metadata node video1, is
    // treated as not connected.
    const struct {
        std::string wanted;
        int index;
        std::string note;
    } cases[] = {
        {(dev_ / "video10").native(), 10, ""},
        {"", 0, ""},
        {(dev_ / "video7").native(), 0,
         "The chosen camera (" + (dev_ / "video7").native() + ") is not connected; using Integrated Camera: Integrated C instead"},
        {(dev_ / "video1").native(), 0,
         "The chosen camera (" + (dev_ / "video1").native() + ") is not connected; using Integrated Camera: Integrated C instead"},
    };
    for (const auto& c : cases) {
        const auto choice = choose_camera(c.wanted, cameras);
        ASSERT_TRUE(choice.device) << c.wanted;
        EXPECT_EQ(choice.device->index, c.index) << c.wanted;
        EXPECT_EQ(choice.note, c.note) << c.wanted;
    }
    // With no cameras there is no device, and the note says so whatever was wanted.
    EXPECT_EQ(choose_camera("/dev/video0", {}).note, "No camera is connected");
    EXPECT_FALSE(choose_camera("", {}).device);
}

}  // namespace morvo
