/*
 * Tests the file helpers and the log file readers, clearers and setup, all under a temporary home
 * from TempHomeTest. Creating or copying must never overwrite a file that already exists, and
 * unused_file_path must pick a free "name (n)" form. replace_file must leave only its target
 * behind and must handle names up to the file-system limit. FIFOs and symbolic links at the log
 * paths must be refused with an error, never waited on or followed. Every failure is checked by
 * its exact message.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>

#include "common/log.h"
#include "files/backend_log_file.h"
#include "files/detection_log.h"
#include "files/file_io.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class FileIo : public testing::TempHomeTest {};

// The target exists before write_new_file and copy_file_contents run, so both must report
// already_exists and leave the first content untouched.
TEST_F(FileIo, NewFilesNeverReplaceOnesThatAppearedMeanwhile) {
    const auto target = root_ / "log.txt";
    write_text(target, "2025-03-14 09:26:53 written by the detector\n");
    const auto made = write_new_file(target, "# header\n");
    EXPECT_TRUE(already_exists(made));
    write_text(root_ / "old.txt", "old\n");
    EXPECT_TRUE(already_exists(copy_file_contents(root_ / "old.txt", target)));
    EXPECT_EQ(read_text(target), "2025-03-14 09:26:53 written by the detector\n");
}

// A folder "notes (2).html" and a dangling link "notes (3).html" both count as taken, so once
// notes.html exists the next free name is "notes (4).html". A name without an extension gets its
// counter at the end: "README (2)".
TEST_F(FileIo, AnUnusedNameStepsPastFilesFoldersAndDanglingLinks) {
    const auto dir = root_ / "Downloads";
    std::filesystem::create_directories(dir / "notes (2).html");
    EXPECT_EQ(unused_file_path(dir, "notes.html"), dir / "notes.html");
    write_text(dir / "notes.html", "kept");
    std::filesystem::create_symlink(root_ / "nowhere", dir / "notes (3).html");
    EXPECT_EQ(unused_file_path(dir, "notes.html"), dir / "notes (4).html");
    write_text(dir / "README", "kept");
    EXPECT_EQ(unused_file_path(dir, "README"), dir / "README (2)");
}

TEST_F(FileIo, ReplaceLeavesNoTemporaryFilesBehind) {
    const auto target = root_ / "doc.html";
    ASSERT_TRUE(replace_file(target, "one"));
    ASSERT_TRUE(replace_file(target, "two"));
    EXPECT_EQ(read_text(target), "two");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root_)) ++files;
    // Any temporary file left by either replace would push the count above three.
    EXPECT_EQ(files, 3);  // home, captured.log, doc.html
}

// Opening a FIFO for reading blocks until a writer appears, so a call that opened the path without
// checking its type would hang. Each call therefore runs through std::async and gets 5 seconds.
TEST_F(FileIo, LogFilesThatAreNotRegularFilesAreErrorsNotWaits) {
    const auto detections = app_dir() / "morvo_detections.log", backend = app_dir() / "morvo_backend.log";
    std::filesystem::create_directories(app_dir());
    ASSERT_EQ(::mkfifo(detections.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(backend.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::filesystem::path fifo;
        std::function<std::string()> run;
        std::string error;
    } cases[] = {
        {"read_log_file", detections, [] { return read_log_file().error(); }, "Failed to read log file: Not a regular file"},
        {"clear_log_file", detections, [] { return clear_log_file().error(); },
         "Failed to clear log file: Not a regular file"},
        {"read_backend_log_file", backend, [] { return read_backend_log_file().error(); },
         "Failed to read backend log file: Not a regular file"},
        {"clear_backend_log_file", backend, [] { return clear_backend_log_file().error(); },
         "Failed to clear backend log file: Not a regular file"},
        {"setup_backend_log", backend, [] {
             // The fixture has already installed a logger; resetting lets setup_backend_log reach
             // the file check instead of being refused as a second logger.
             log::reset_for_tests();
             return setup_backend_log().error();
         }, "Failed to open log file: Not a regular file"},
    };
    for (const auto& c : cases) {
        auto result = std::async(std::launch::async, c.run);
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Free the waiting call so the test can end.
            const int fd = ::open(c.fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0) (void)!::write(fd, "x", 1);
            ADD_FAILURE() << c.what << " waited on the FIFO";
            // Waits for the task to end before the descriptor is closed and the next case starts.
            result.wait();
            if (fd >= 0) ::close(fd);
            continue;
        }
        EXPECT_EQ(result.get(), c.error) << c.what;
    }
}

// The links are made before outside exists, so they dangle. Every call must refuse the link, and
// outside must stay empty, showing that nothing was created through a link.
TEST_F(FileIo, ALinkAtALogPathIsNeverFollowedToCreateOrClearAFile) {
    std::filesystem::create_directories(app_dir());
    const auto outside = root_ / "outside";
    std::filesystem::create_symlink(outside / "detections", app_dir() / "morvo_detections.log");
    std::filesystem::create_symlink(outside / "backend", app_dir() / "morvo_backend.log");
    std::filesystem::create_directories(outside);
    const struct {
        const char* what;
        std::function<std::string()> run;
        std::string error;
    } cases[] = {
        {"clear_log_file", [] { return clear_log_file().error(); },
         "Failed to clear log file: Is a symbolic link (not followed)"},
        {"clear_backend_log_file", [] { return clear_backend_log_file().error(); },
         "Failed to clear backend log file: Is a symbolic link (not followed)"},
        {"setup_backend_log", [] {
             log::reset_for_tests();
             return setup_backend_log().error();
         }, "Failed to open log file: Is a symbolic link (not followed)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.error) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST_F(FileIo, ReplaceWorksForTheLongestNameTheFileSystemTakes) {
    // The stem has length - 5 characters plus ".html", giving whole names of 249, 250 and 255
    // bytes; all must be written. A 256-byte name must fail with the system's name-too-long
    // message.
    for (size_t length : {249u, 250u, 255u}) {
        const auto target = root_ / (std::string(length - 5, 'n') + ".html");
        ASSERT_TRUE(replace_file(target, "<p>" + std::to_string(length))) << length;
        EXPECT_EQ(read_text(target), "<p>" + std::to_string(length));
    }
    const auto too_long = replace_file(root_ / std::string(256, 'n'), "x");
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error(), "File name too long (os error 36)");
}

}  // namespace morvo
