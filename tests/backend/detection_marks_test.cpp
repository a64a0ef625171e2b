/*
 * Tests the detection marks file, which holds a set of detection timestamps. set_detection_mark
 * adds a timestamp or takes it back and returns the resulting set. Only exact timestamp keys are
 * accepted. A file that cannot be read as marks is copied aside under a prefixed name before a new
 * one is written.
 */
#include <gtest/gtest.h>

#include "files/detection_marks.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class DetectionMarks : public testing::TempHomeTest {
protected:
    std::filesystem::path file() const { return app_dir() / kMarksFileName; }
};

TEST_F(DetectionMarks, MarkUndoAndAMarkWithoutItsDetection) {
    // With no file the set is empty, not an error.
    EXPECT_EQ(read_detection_marks().value(), std::set<std::string>{});
    ASSERT_TRUE(set_detection_mark("2025-03-14 09:26:53", true));
    ASSERT_TRUE(set_detection_mark("2025-03-14 14:02:11", true));
    ASSERT_TRUE(set_detection_mark("2025-03-14 09:26:53", true));  // twice is once
    EXPECT_EQ(read_detection_marks().value(), (std::set<std::string>{"2025-03-14 09:26:53", "2025-03-14 14:02:11"}));
    const auto after = set_detection_mark("2025-03-14 09:26:53", false);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, std::set<std::string>{"2025-03-14 14:02:11"});
    EXPECT_NE(log_text().find("[INFO] Mark taken back: 2025-03-14 09:26:53"), std::string::npos);
    // Undoing what was never marked changes nothing.
    EXPECT_EQ(set_detection_mark("2020-01-01 00:00:00", false).value(), std::set<std::string>{"2025-03-14 14:02:11"});
}

TEST_F(DetectionMarks, OnlyTimestampsAreKeys) {
    // Each bad key breaks the date, space and seconds form in one way: it is empty, uses a T,
    // lacks seconds, has extra text, or is a path.
    for (const std::string bad : {"", "2025-03-14T09:26:53", "2025-03-14 09:26", "2025-03-14 09:26:53 x", "../etc/passwd"})
        EXPECT_FALSE(set_detection_mark(bad, true)) << bad;
    EXPECT_TRUE(is_detection_timestamp("2025-03-14 09:26:53"));
}

TEST_F(DetectionMarks, AnUnreadableFileIsSetAsideNotOverwritten) {
    // One case is valid JSON of the wrong shape and the other is bytes that are not text; both
    // read as no marks.
    for (const std::string kept : {std::string("{\"notBiting\": 5}"), std::string("\xff\xfe not text")}) {
        write_text(file(), kept);
        EXPECT_EQ(read_detection_marks().value(), std::set<std::string>{});
        ASSERT_TRUE(set_detection_mark("2025-03-14 09:26:53", true));
        // The kept copy is known only by its name prefix, so the directory is searched for a file
        // with that prefix holding the original bytes.
        bool found = false;
        for (const auto& e : std::filesystem::directory_iterator(app_dir()))
            if (e.path().filename().native().rfind("morvo_detection_marks_unreadable_", 0) == 0 && read_text(e.path()) == kept)
                found = true;
        EXPECT_TRUE(found) << kept;
        EXPECT_NE(log_text().find("[WARN] Unreadable detection marks"), std::string::npos);
        // Removed so the second case starts without a marks file.
        std::filesystem::remove(file());
    }
}

}  // namespace morvo
