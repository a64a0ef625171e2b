/*
 * Tests the desktop autostart entry and the migration away from a legacy login registration. The
 * entry is written under root_, quotes and escapes the executable path, and counts as off when it
 * is removed or marked Hidden. FakeAutostart counts enable calls and returns preset answers. This
 * lets each branch of the migration be checked: no legacy file, a plain one, an item already
 * enabled, a failed query, and a legacy path that cannot be removed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "files/autostart_migration.h"
#include "desktop/xdg_autostart.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class Autostart : public testing::TempHomeTest {
protected:
    // The entry is looked for under root_ / config, while the legacy registration sits under
    // home_.
    std::filesystem::path entry() const { return root_ / "config" / "autostart" / "Morvo.desktop"; }
    std::filesystem::path legacy() const { return home_ / "Library" / "LaunchAgents" / "Morvo.plist"; }
};

TEST_F(Autostart, EnableWritesAnEntryThatLaunchesTheExecutable) {
    XdgAutostart autostart("/opt/My Apps/morvo");
    EXPECT_FALSE(autostart.is_enabled().value());
    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(autostart.is_enabled().value());
    const std::string text = read_text(entry());
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Morvo\n"), std::string::npos);
    // The path contains a space, so it is wrapped in double quotes and Exec keeps it as one
    // argument.
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/morvo\"\n"), std::string::npos);
    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_TRUE(autostart.disable());  // nothing to remove is fine
}

TEST_F(Autostart, AHiddenEntryCountsAsDisabled) {
    // Spaces around the equals sign are still read as Hidden being true.
    write_text(entry(), "[Desktop Entry]\nType=Application\nName=Morvo\nExec=morvo\nHidden = true\n");
    EXPECT_FALSE(XdgAutostart("/usr/bin/morvo").is_enabled().value());
}

TEST(DesktopExecValue, EscapesReservedCharacters) {
    EXPECT_EQ(desktop_exec_value("/a/b"), "\"/a/b\"");
    // In the expected value, each double quote, dollar sign and backtick is preceded by two
    // backslashes, each backslash becomes four, and % becomes %%; other characters are unchanged.
    EXPECT_EQ(desktop_exec_value("/a\"$`\\b%c"), "\"/a\\\\\"\\\\$\\\\`\\\\\\\\b%%c\"");
}

struct FakeAutostart : AutostartControl {
    Result<bool> state = false;
    Status enable_result = success();
    // Counting enable calls shows whether the migration added the item.
    int enables = 0;
    Result<bool> is_enabled() override { return state; }
    Status enable() override {
        ++enables;
        return enable_result;
    }
};

TEST_F(Autostart, NoLegacyFileMeansNoLogLineAtAll) {
    FakeAutostart fake;
    migrate_macos_autostart(fake);
    EXPECT_EQ(fake.enables, 0);
    EXPECT_EQ(log_text(), "");
}

TEST_F(Autostart, LegacyFileIsReplacedByTheLoginItem) {
    write_text(legacy(), "<plist/>");
    FakeAutostart fake;
    migrate_macos_autostart(fake);
    EXPECT_FALSE(std::filesystem::exists(legacy()));
    EXPECT_EQ(fake.enables, 1);
    const std::string log = log_text();
    const auto removed = log.find("[INFO] Removed legacy LaunchAgent autostart registration at \"" + legacy().native() + "\"");
    const auto migrated = log.find("[INFO] Migrated macOS autostart registration to AppleScript login item");
    ASSERT_NE(removed, std::string::npos) << log;
    ASSERT_NE(migrated, std::string::npos) << log;
    // The removal must be logged before the migration's success line.
    EXPECT_LT(removed, migrated);
}

TEST_F(Autostart, AnEnabledLoginItemIsNotAddedTwice) {
    write_text(legacy(), "");
    FakeAutostart fake;
    fake.state = true;
    migrate_macos_autostart(fake);
    EXPECT_EQ(fake.enables, 0);
    EXPECT_NE(log_text().find("[INFO] AppleScript-based autostart is already enabled"), std::string::npos);
}

TEST_F(Autostart, AFailedQueryStillEnables) {
    write_text(legacy(), "");
    FakeAutostart fake;
    fake.state = Error{"no answer"};
    fake.enable_result = Error{"denied"};
    migrate_macos_autostart(fake);
    // A failed query does not stop the migration: enable is still tried, and both failures show up
    // as warnings.
    EXPECT_EQ(fake.enables, 1);
    EXPECT_NE(log_text().find("[WARN] Failed to read AppleScript autostart state: no answer"), std::string::npos);
    EXPECT_NE(log_text().find("[WARN] Failed to migrate macOS autostart registration: denied"), std::string::npos);
}

TEST_F(Autostart, AnUndeletableLegacyFileLeavesTheLoginItemAlone) {
    // A directory of that name cannot be unlinked, even by root.
    std::filesystem::create_directories(legacy());
    FakeAutostart fake;
    migrate_macos_autostart(fake);
    // When the legacy path cannot be removed, enable is never called.
    EXPECT_EQ(fake.enables, 0);
    EXPECT_NE(log_text().find("[WARN] Failed to remove legacy LaunchAgent autostart registration at \"" +
                              legacy().native() + "\": Is a directory (os error 21)"),
              std::string::npos)
        << log_text();
}

TEST_F(Autostart, XdgEntryServesTheMigration) {
    write_text(legacy(), "");
    XdgAutostart autostart("/usr/lib/morvo/morvo");
    // The real XDG entry works with the migration as well as the fake, because the migration only
    // uses the AutostartControl interface.
    migrate_macos_autostart(autostart);
    EXPECT_TRUE(autostart.is_enabled().value());
}

}  // namespace morvo
