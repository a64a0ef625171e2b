/*
 * Tests the backend log file in the app data directory: its path, clearing it down to a header
 * that later records follow, and refusing content that is not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <regex>

#include "files/backend_log_file.h"
#include "common/log.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class BackendLogFile : public testing::TempHomeTest {
protected:
    std::filesystem::path file() const { return app_dir() / "morvo_backend.log"; }
};

TEST_F(BackendLogFile, PathIsInTheAppDataDirectory) {
    EXPECT_EQ(get_backend_log_file_path_cmd().value(), file().native());
}

TEST_F(BackendLogFile, ClearLeavesTheHeaderAndLaterRecordsFollowIt) {
    log::reset_for_tests();
    ASSERT_TRUE(setup_backend_log());
    ASSERT_EQ(clear_backend_log_file().value(), "Backend log file cleared successfully");
    const std::string cleared = read_text(file());
    // The success record is appended after the header through the open handle.
    EXPECT_TRUE(std::regex_match(cleared, std::regex("# Morvo Backend Log\n# Cleared: \\d{4}-\\d\\d-\\d\\d "
                                                     "\\d\\d:\\d\\d:\\d\\d\n\\S+ \\[INFO\\] Backend log file cleared "
                                                     "successfully\n")))
        << cleared;
    // The first 19 characters are exactly the header's first line, without its newline.
    EXPECT_EQ(read_backend_log_file().value().substr(0, 19), "# Morvo Backend Log");
}

TEST_F(BackendLogFile, NonUtf8ContentFailsTheRead) {
    // Only the second line holds the bytes the reader rejects, yet the whole read fails instead of
    // returning the first line.
    write_text(file(), "ok\n\xC0\xAF\n");
    const auto r = read_backend_log_file();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Failed to read backend log file: stream did not contain valid UTF-8");
}

}  // namespace morvo
