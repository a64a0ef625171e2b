/*
 * Tests the backend log: the exact layout of a line from format_file_line, thread numbering, the
 * banner written by setup_backend_log, size-bounded moving aside to "path.1" through log::install,
 * replacement of invalid UTF-8, and refusal of a missing home or a second logger. Every test that
 * installs its own logger first calls log::reset_for_tests, because the fixture has already
 * installed one.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include <fcntl.h>

#include "common/text.h"
#include "common/threads.h"
#include "files/backend_log_file.h"
#include "common/log.h"
#include "test_home.h"

namespace morvo {

// Only significant digits of the fraction are kept: 500000000 ns gives ".5", 1000 ns gives
// ".000001", and 0 drops both the dot and the fraction.
TEST(LogLineLayout, TimestampsTrimTheirFraction) {
    struct Case {
        uint32_t nanos;
        std::string stamp;
    };
    // 2025-03-14T09:26:53 UTC
    const int64_t t = 1741944413;
    const Case cases[] = {
        {0, "2025-03-14T09:26:53Z"},
        {500000000, "2025-03-14T09:26:53.5Z"},
        {123456789, "2025-03-14T09:26:53.123456789Z"},
        {1000, "2025-03-14T09:26:53.000001Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log::format_file_line(log::Level::Info, log::kTarget, 1, "hello", t, c.nanos),
                  c.stamp + " [INFO] hello\n");
}

TEST(LogLineLayout, DebugLinesCarryThreadAndTarget) {
    // Only Debug lines carry the thread number in parentheses and the target; the Warn line from
    // thread 7 shows neither.
    EXPECT_EQ(log::format_file_line(log::Level::Debug, log::kTarget, 1, "msg", 1741944413, 0),
              "2025-03-14T09:26:53Z [DEBUG] (1) morvo_app_lib: msg\n");
    EXPECT_EQ(log::format_file_line(log::Level::Warn, log::kTarget, 7, "w", 1741944413, 0),
              "2025-03-14T09:26:53Z [WARN] w\n");
}

// The main thread is number 1 and each new thread takes the next number, so the second thread here
// gets a + 1.
TEST(ThreadNumbers, MainIsOneAndNewThreadsCountUp) {
    EXPECT_EQ(thread_number(), 1u);
    unsigned long a = 0, b = 0;
    std::thread([&] { a = thread_number(); }).join();
    std::thread([&] { b = thread_number(); }).join();
    EXPECT_GT(a, 1u);
    EXPECT_EQ(b, a + 1);
}

class BackendLogSetup : public testing::TempHomeTest {};

TEST_F(BackendLogSetup, WritesTheBannerIntoTheAppDataDirectory) {
    log::reset_for_tests();
    ASSERT_TRUE(setup_backend_log());
    log::info("Starting Morvo application");
    log::debug("a debug record");
    const std::string text = testing::read_text(app_dir() / "morvo_backend.log");
    const std::string rule(58, '=');
    // Every banner line is anchored, so no other line may appear. The rule line is 58 equal signs,
    // and the debug record came from the main thread, hence "(1)".
    const std::regex expected(
        "^\\S+Z \\[INFO\\] " + rule + "\n"
        "\\S+Z \\[INFO\\] Morvo Backend Logging Initialized\n"
        "\\S+Z \\[INFO\\] Log file: " + (app_dir() / "morvo_backend.log").native() + "\n"
        "\\S+Z \\[INFO\\] " + rule + "\n"
        "\\S+Z \\[INFO\\] Starting Morvo application\n"
        "\\S+Z \\[DEBUG\\] \\(1\\) morvo_app_lib: a debug record\n$");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(BackendLogSetup, AFullLogMovesAsideAndAFreshOneStartsWithTheBanner) {
    log::reset_for_tests();
    const auto path = root_ / "backend.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A logger with a 2000-byte limit and a two-line banner on a file of its own. Each record is
    // over 110 bytes, so 60 records pass the limit more than once and the older ".1" copy gets
    // replaced.
    ASSERT_TRUE(log::install({fd, path.native(), 2000, {"=====", "Banner"}}, nullptr));
    const std::string message(90, 'x');
    for (int i = 0; i < 60; ++i) log::info(message + std::to_string(i));
    const std::string current = testing::read_text(path), previous = testing::read_text(path.native() + ".1");
    // Both bounded, the older one replaced, no record lost at the seam.
    EXPECT_LE(current.size(), 2000u + 200u);
    EXPECT_GT(previous.size(), 2000u);
    EXPECT_LE(previous.size(), 2000u + 200u);
    EXPECT_TRUE(std::regex_search(current, std::regex("^\\S+Z \\[INFO\\] =====\n\\S+Z \\[INFO\\] Banner\n"))) << current;
    EXPECT_NE(current.find(message + "59\n"), std::string::npos);
    const auto last_before = previous.rfind(message);
    ASSERT_NE(last_before, std::string::npos);
    // Reads the number of the last record in the old file; the current file must hold the next
    // number, so no record fell between the two.
    const int n = std::stoi(previous.substr(last_before + message.size()));
    EXPECT_NE(current.find(message + std::to_string(n + 1) + "\n"), std::string::npos);

    // A log deleted while open starts again once full, not growing unseen.
    std::filesystem::remove(path);
    for (int i = 0; i < 25; ++i) log::info(message + std::to_string(i));
    const std::string restarted = testing::read_text(path);
    EXPECT_TRUE(std::regex_search(restarted, std::regex("^\\S+Z \\[INFO\\] =====\n"))) << restarted;
}

// A directory at "path.1" blocks the move aside. The file must still stay bounded: it restarts
// with the banner and a warning, keeps the newest record, and leaves the blocking directory
// untouched. Without a limit, 200 records would exceed 20000 bytes.
TEST_F(BackendLogSetup, AFullLogStaysBoundedWhenItCannotBeMovedAside) {
    log::reset_for_tests();
    const auto path = root_ / "backend.log";
    std::filesystem::create_directories(path.native() + ".1/in the way");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(log::install({fd, path.native(), 2000, {"=====", "Banner"}}, nullptr));
    const std::string message(90, 'x');
    for (int i = 0; i < 200; ++i) log::info(message + std::to_string(i));
    const std::string current = testing::read_text(path);
    EXPECT_LE(current.size(), 2000u + 400u);
    EXPECT_TRUE(std::regex_search(current, std::regex("^\\S+Z \\[INFO\\] =====\n\\S+Z \\[INFO\\] Banner\n"
                                                      "\\S+Z \\[WARN\\] The full log could not be kept as ")))
        << current;
    EXPECT_NE(current.find(message + "199\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path.native() + ".1/in the way"));
}

TEST_F(BackendLogSetup, RecordsAreValidUtf8WhateverTheyCarry) {
    log::info("Log file: /home/caf\xe9/\xff\xfeLibrary");
    const std::string text = log_text();
    EXPECT_TRUE(is_valid_utf8(text));
    // Each byte that is not valid UTF-8 (the lone \xe9, \xff and \xfe) becomes one U+FFFD
    // replacement character, encoded EF BF BD.
    EXPECT_NE(text.find("Log file: /home/caf\xef\xbf\xbd/\xef\xbf\xbd\xef\xbf\xbdLibrary"), std::string::npos) << text;
}

TEST_F(BackendLogSetup, FailsWithTheLogPathReasonWithoutAHome) {
    log::reset_for_tests();
    testing::write_text(root_ / "file", "not a directory");
    // HOME points below a regular file, so creating the app data directory fails with "Not a
    // directory" and no logger is installed.
    setenv("HOME", (root_ / "file" / "home").c_str(), 1);
    const auto r = setup_backend_log();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Failed to get log path: Failed to create app data directory: Not a directory (os error 20)");
    EXPECT_FALSE(log::installed());
}

TEST_F(BackendLogSetup, RefusesASecondLogger) {
    const auto r = setup_backend_log();  // the fixture already installed one
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Failed to initialize logger: ", 0), 0u);
}

}  // namespace morvo
