#include <gtest/gtest.h>

#include <cmath>

#include "detection_log_writer.h"
#include "gesture.h"

namespace morvo::detector {

using namespace std::chrono_literals;

TEST(MouthDistance, NearestFingertipPerFaceWidth) {
    const Point mouth{100, 100};
    struct Case {
        std::vector<Point> tips;
        float face_width;
        float ratio;
    };
    const Case cases[] = {
        {{{100, 100}}, 80, 0},
        {{{140, 100}, {300, 300}}, 80, 0.5f},
        {{{300, 300}, {100, 130}}, 60, 0.5f},
        {{}, 80, INFINITY},
        {{{100, 100}}, 0, INFINITY},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(mouth_distance_ratio(c.tips, mouth, c.face_width), c.ratio);
}

class EventWindowTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(feed("........xxxxxxxxxxxxxxxx"), std::vector<int>{13});
}

TEST_F(EventWindowTest, BriefTouchesAndFlickerMakeNone) {
    EXPECT_EQ(feed("..xxx......x.x.x.x.x..xx..x"), std::vector<int>{});
}

TEST_F(EventWindowTest, CooldownHoldsTheNextEventBack) {
    EXPECT_EQ(feed("xxxxxxxxxx........xxxxxxxx"), std::vector<int>{3});
    // 10 s after the first event the fingers are still at the mouth.
    EXPECT_EQ(feed("xxxxxxxx", 84), std::vector<int>{87});
}

TEST(DetectionLine, StartsWithTheLocalTimestamp) {
    const std::time_t t = 1741944413;
    std::tm tm{};
    localtime_r(&t, &tm);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &tm);
    EXPECT_EQ(detection_line(t, "score=0.90"), std::string(expected) + " score=0.90");
    EXPECT_EQ(detection_line(t, ""), expected);
}

}  // namespace morvo::detector
