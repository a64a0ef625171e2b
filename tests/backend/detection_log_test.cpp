/*
 * Tests the detection log commands against a temporary home. The first use creates
 * morvo_detections.log with a header, seeding it once, byte for byte, from nailbite_log.txt when
 * that exists. The tests also cover clearing the log back to a fresh header, reading with invalid
 * bytes replaced and a size limit, the change stamp, and how a failure to create the app data
 * directory reaches every command.
 */
#include <gtest/gtest.h>

#include <regex>

#include "files/detection_log.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class DetectionLog : public testing::TempHomeTest {
protected:
    // The file that every command here reads, clears or stamps, inside the app data directory.
    std::filesystem::path log_file() const { return app_dir() / "morvo_detections.log"; }
};

// Headers are matched only by shape, since they carry the time of writing; regex_match requires
// the whole text to be just the header.
const std::regex kCreated("# Morvo Detection Log\n# Created: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n");
const std::regex kCleared("# Morvo Detection Log\n# Cleared: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n");

TEST_F(DetectionLog, PathCommandCreatesTheFileWithItsHeader) {
    const auto path = get_log_file_path_cmd();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, log_file().native());
    const auto text = read_log_file();
    ASSERT_TRUE(text);
    EXPECT_TRUE(std::regex_match(*text, kCreated)) << *text;
    EXPECT_NE(log_text().find("[INFO] Detection log file path: " + log_file().native()), std::string::npos);
}

TEST_F(DetectionLog, SeedsFromTheCombinedLogByteForByte) {
    // CRLF, a blank line, a non-header line and non-ASCII bytes with no final newline; the seeded
    // log must hold these exact bytes, and the source file stays.
    const std::string combined = "# old header\r\n2025-03-14 09:26:53 x\n\nweird line\xC3\xA9";
    write_text(app_dir() / "nailbite_log.txt", combined);
    const auto text = read_log_file();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, combined);
    EXPECT_EQ(read_text(app_dir() / "nailbite_log.txt"), combined);
    EXPECT_NE(log_text().find("[INFO] Seeded detection log from existing combined log at \"" +
                              (app_dir() / "nailbite_log.txt").native() + "\""),
              std::string::npos);
}

TEST_F(DetectionLog, ALeadingByteOrderMarkIsNoPartOfTheFirstLine) {
    std::filesystem::create_directories(app_dir());
    // The file begins with three extra bytes that the read leaves out of the returned text, while
    // the file itself keeps them.
    write_text(log_file(), "\xEF\xBB\xBF" "2025-03-14 09:26:53 Nail biting detected\n");
    EXPECT_EQ(read_log_file().value(), "2025-03-14 09:26:53 Nail biting detected\n");
    EXPECT_EQ(read_text(log_file()).substr(0, 3), "\xEF\xBB\xBF");  // the file stays as it is
}

// An existing detection log wins: the combined log's text is not copied into it.
TEST_F(DetectionLog, AnExistingLogIsNeverReseeded) {
    write_text(app_dir() / "nailbite_log.txt", "combined\n");
    write_text(log_file(), "2025-03-14 09:26:53\n");
    EXPECT_EQ(read_log_file().value(), "2025-03-14 09:26:53\n");
}

TEST_F(DetectionLog, ClearLeavesOnlyTheClearedHeader) {
    write_text(log_file(), "2025-03-14 09:26:53 a\n2025-03-14 10:00:00 b\n");
    const auto r = clear_log_file();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "Log file cleared successfully");
    EXPECT_TRUE(std::regex_match(read_text(log_file()), kCleared));
    EXPECT_NE(log_text().find("[INFO] Python detection log file cleared successfully"), std::string::npos);
}

TEST_F(DetectionLog, ClearWithoutAnyFileCreatesThenClears) {
    ASSERT_TRUE(clear_log_file());
    EXPECT_TRUE(std::regex_match(read_text(log_file()), kCleared));
}

TEST_F(DetectionLog, InvalidBytesReadAsReplacementCharactersAndTheFileStays) {
    // Two invalid bytes sit in the middle line. Each comes back as its own three-byte replacement
    // sequence, while the other lines and the file itself stay unchanged.
    const std::string bytes = "2025-03-14 09:26:53 a\n2025-03-14 09:30:00 \xFF\xFE\n2025-03-14 10:00:00 b\n";
    write_text(log_file(), bytes);
    const auto r = read_log_file();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "2025-03-14 09:26:53 a\n2025-03-14 09:30:00 \xEF\xBF\xBD\xEF\xBF\xBD\n2025-03-14 10:00:00 b\n");
    EXPECT_EQ(read_text(log_file()), bytes);
    // A valid file is answered byte for byte.
    write_text(log_file(), "2025-03-14 09:26:53 caf\xC3\xA9\r\n");
    EXPECT_EQ(read_log_file().value(), "2025-03-14 09:26:53 caf\xC3\xA9\r\n");
}

TEST_F(DetectionLog, ALogTooLargeForThePageIsRefusedUnreadAndStays) {
    write_text(log_file(), "2025-03-14 09:26:53\n");
    // Grows the file to 1073741824 bytes, four times the 268435456-byte limit named in the error,
    // so the read is refused by size alone.
    std::filesystem::resize_file(log_file(), std::uintmax_t{1} << 30);  // sparse: costs no disk
    const auto r = read_log_file();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Failed to read log file: The file is too large to read (1073741824 bytes, at most 268435456)");
    EXPECT_EQ(std::filesystem::file_size(log_file()), std::uintmax_t{1} << 30);
}

TEST_F(DetectionLog, ACombinedLogThatCannotBeCopiedIsWarnedAndTheReadFails) {
    // A directory in place of the combined log makes the copy fail. The failure is logged as a
    // warning and the read then fails too.
    std::filesystem::create_directories(app_dir() / "nailbite_log.txt");
    const auto r = read_log_file();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Failed to read log file: ", 0), 0u);
    EXPECT_NE(log_text().find("[WARN] Failed to seed detection log from existing combined log: Is a directory"),
              std::string::npos);
}

TEST_F(DetectionLog, TheStampStaysUntilTheFileIsWritten) {
    // The first call also creates the log, as the next check shows.
    const auto first = get_log_file_stamp();
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(std::filesystem::exists(log_file()));
    // With no write in between, a second call must give the same stamp; appending a line must
    // change it.
    EXPECT_EQ(get_log_file_stamp().value(), *first);
    write_text(log_file(), read_text(log_file()) + "2025-03-14 09:26:53\n");
    EXPECT_NE(get_log_file_stamp().value(), *first);
}

TEST_F(DetectionLog, AppDataErrorsPassThrough) {
    // HOME points at a plain file, so no app data directory can be made beneath it, and all three
    // commands return that error as it is.
    write_text(root_ / "file", "x");
    setenv("HOME", (root_ / "file").c_str(), 1);
    EXPECT_EQ(read_log_file().error(), "Failed to create app data directory: Not a directory (os error 20)");
    EXPECT_EQ(clear_log_file().error(), "Failed to create app data directory: Not a directory (os error 20)");
    EXPECT_EQ(get_log_file_stamp().error(), "Failed to create app data directory: Not a directory (os error 20)");
}

}  // namespace morvo
