/*
 * Tests getting the app data directory under a temporary home. The directory is created when
 * missing. Two legacy files are copied without removing the originals or overwriting files already
 * there. A failed copy is only logged as a warning. An empty HOME falls back to the password
 * database, and a home that cannot hold a directory is reported as an error.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include "files/app_data_dir.h"
#include "common/user_dirs.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class AppDataDir : public testing::TempHomeTest {};

TEST_F(AppDataDir, CreatesTheDirectoryOnAFreshMachine) {
    const auto dir = get_app_data_dir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, app_dir());
    EXPECT_TRUE(std::filesystem::is_directory(app_dir()));
    // A fresh machine logs nothing, since there is nothing to migrate.
    EXPECT_EQ(log_text(), "");
}

TEST_F(AppDataDir, CopiesBothLegacyFilesAndLeavesThemInPlace) {
    write_text(legacy_dir() / "nailbite_log.txt", "2025-03-14 09:26:53 old\n");
    write_text(legacy_dir() / "morvo_backend.log", "old backend\n");
    ASSERT_TRUE(get_app_data_dir());
    EXPECT_EQ(read_text(app_dir() / "nailbite_log.txt"), "2025-03-14 09:26:53 old\n");
    EXPECT_EQ(read_text(app_dir() / "morvo_backend.log"), "old backend\n");
    EXPECT_EQ(read_text(legacy_dir() / "nailbite_log.txt"), "2025-03-14 09:26:53 old\n");
    EXPECT_NE(log_text().find("[INFO] Migrated legacy nailbite_log.txt from Harlun to Morvo directory"), std::string::npos);
    EXPECT_NE(log_text().find("[INFO] Migrated legacy morvo_backend.log from Harlun to Morvo directory"), std::string::npos);
}

TEST_F(AppDataDir, NeverOverwritesAFileAlreadyThere) {
    write_text(legacy_dir() / "nailbite_log.txt", "legacy\n");
    write_text(legacy_dir() / "morvo_backend.log", "legacy backend\n");
    // Only the file already present is kept; the other legacy file is still copied alongside it.
    write_text(app_dir() / "morvo_backend.log", "current backend\n");
    ASSERT_TRUE(get_app_data_dir());
    EXPECT_EQ(read_text(app_dir() / "morvo_backend.log"), "current backend\n");
    EXPECT_EQ(read_text(app_dir() / "nailbite_log.txt"), "legacy\n");
}

TEST_F(AppDataDir, ALegacyDirectoryInPlaceOfAFileIsOnlyWarnedAbout) {
    std::filesystem::create_directories(legacy_dir() / "nailbite_log.txt");
    const auto dir = get_app_data_dir();
    ASSERT_TRUE(dir);
    EXPECT_FALSE(std::filesystem::exists(app_dir() / "nailbite_log.txt"));
    EXPECT_NE(log_text().find("[WARN] Failed to migrate legacy nailbite_log.txt: Is a directory (os error 21)"),
              std::string::npos)
        << log_text();
}

TEST_F(AppDataDir, EmptyHomeFallsBackToTheUserDatabase) {
    // HOME is set to an empty value rather than unset, and that alone triggers the lookup in the
    // user database.
    setenv("HOME", "", 1);
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(home_dir(), std::filesystem::path(pw->pw_dir));
}

TEST_F(AppDataDir, ReportsAHomeWhereNoDirectoryCanBeMade) {
    // HOME points at a regular file, so making a directory beneath it fails with "Not a
    // directory".
    write_text(root_ / "file", "x");
    setenv("HOME", (root_ / "file").c_str(), 1);
    const auto dir = get_app_data_dir();
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error(), "Failed to create app data directory: Not a directory (os error 20)");
}

TEST_F(AppDataDir, IsRecreatedAfterDeletion) {
    // A later call creates the directory again instead of relying on the first call's result.
    ASSERT_TRUE(get_app_data_dir());
    std::filesystem::remove_all(app_dir());
    ASSERT_TRUE(get_app_data_dir());
    EXPECT_TRUE(std::filesystem::is_directory(app_dir()));
}

}  // namespace morvo
