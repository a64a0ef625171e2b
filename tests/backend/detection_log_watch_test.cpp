/*
 * Tests last_detection_line, which picks the last line of the log text that is neither blank nor a
 * comment, trimmed. It also tests DetectionLogWatch, which calls its callback when a new detection
 * line appears while it is active. With a period the watch checks on its own; with no period it
 * checks only when file_changed is called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "files/detection_log.h"
#include "files/detection_log_watch.h"
#include "test_home.h"

namespace morvo {

using namespace std::chrono_literals;
using testing::eventually;

TEST(LastDetectionLine, SkipsBlankAndCommentLinesAndTrims) {
    const struct {
        const char* text;
        const char* last;
    } cases[] = {
        {"", ""},
        {"# Morvo Detection Log\n# Created: 2025-03-14 08:58:02\n", ""},
        {"2025-03-14 09:26:53 a\n2025-03-14 14:02:11 b\n", "2025-03-14 14:02:11 b"},
        {"2025-03-14 09:26:53 a\r\n  \n\n", "2025-03-14 09:26:53 a"},
        {"2025-03-14 09:26:53 a\n# later comment", "2025-03-14 09:26:53 a"},
        {"2025-03-14 09:26:53", "2025-03-14 09:26:53"},
    };
    for (const auto& c : cases) EXPECT_EQ(last_detection_line(c.text), c.last) << c.text;
}

class LogWatch : public testing::TempHomeTest {
protected:
    // Appends one line to the detection log; each test first calls read_log_file so the log exists
    // with its header.
    void append(const std::string& line) {
        std::ofstream(*get_detection_log_file_path(), std::ios::app) << line << "\n";
    }
};

TEST_F(LogWatch, ReportsNewDetectionsOnlyWhileActive) {
    ASSERT_TRUE(read_log_file());  // the log with its header
    append("2025-03-14 09:00:00 there before");
    std::atomic<int> reported{0};
    // Checks every 20 ms, so each 100 ms sleep spans several checks.
    DetectionLogWatch watch([&] { ++reported; }, 20ms);
    watch.set_active(true);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reported, 0);  // what was there is not new

    append("2025-03-14 09:01:00 new");
    ASSERT_TRUE(eventually([&] { return reported == 1; }));
    append("# a comment changes the file, not the last detection");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reported, 1);

    // While inactive, the next line is not reported, and becoming active again does not report it
    // either; only a line added after that counts.
    watch.set_active(false);
    append("2025-03-14 09:02:00 while shown");  // the page's own poller sees this one
    std::this_thread::sleep_for(100ms);
    watch.set_active(true);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reported, 1);
    append("2025-03-14 09:03:00 hidden again");
    ASSERT_TRUE(eventually([&] { return reported == 2; }));
}

TEST_F(LogWatch, WithoutAPeriodLooksOnlyWhenToldTheFileChanged) {
    ASSERT_TRUE(read_log_file());
    std::atomic<int> reported{0};
    // No period: appending a line triggers nothing until file_changed is called.
    DetectionLogWatch watch([&] { ++reported; }, std::nullopt);
    watch.set_active(true);
    std::this_thread::sleep_for(50ms);
    append("2025-03-14 09:01:00 new");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reported, 0);
    watch.file_changed();
    ASSERT_TRUE(eventually([&] { return reported == 1; }));
    // A second notice with the same last line reports nothing.
    watch.file_changed();  // nothing new
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reported, 1);
}

}  // namespace morvo
