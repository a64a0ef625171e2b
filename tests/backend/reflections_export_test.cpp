#include <gtest/gtest.h>

#include "common/user_dirs.h"
#include "files/reflections_export.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class ReflectionsExport : public testing::TempHomeTest {};

TEST_F(ReflectionsExport, CreatesTheDesktopAndReplacesASameNamedFile) {
    const auto first = save_reflections_export("morvo-reflections-2025-03-05_09-05.html", "<html>one</html>");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (home_ / "Desktop" / "morvo-reflections-2025-03-05_09-05.html").native());
    const auto second = save_reflections_export("morvo-reflections-2025-03-05_09-05.html", "<html>two \xE2\x9C\x93</html>");
    ASSERT_TRUE(second);
    EXPECT_EQ(read_text(*second), "<html>two \xE2\x9C\x93</html>");
    EXPECT_EQ(log_text(), "");  // the command logs nothing
}

TEST_F(ReflectionsExport, GoesToTheConfiguredDesktopFolder) {
    const struct {
        const char* line;
        std::filesystem::path expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "home/Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"", "home/My \"Desk\""},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", "home/Desktop"},
        {"# XDG_DESKTOP_DIR=\"$HOME/Nope\"", "home/Desktop"},
    };
    for (const auto& c : cases) {
        write_text(root_ / "config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n" + std::string(c.line) + "\n");
        const auto expected = c.expected.is_absolute() ? c.expected : root_ / c.expected;
        EXPECT_EQ(desktop_dir(), expected) << c.line;
    }
    write_text(root_ / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    const auto saved = save_reflections_export("r.html", "x");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (home_ / "Schreibtisch" / "r.html").native());
}

TEST_F(ReflectionsExport, OnlyPlainFileNamesAreWritten) {
    for (const std::string name : {"", ".", "..", "../escape.html", "sub/dir.html", "/etc/passwd"}) {
        const auto r = save_reflections_export(name, "x");
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().rfind("Failed to write export file: ", 0), 0u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(home_ / "escape.html"));
    EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop" / "sub"));
}

TEST_F(ReflectionsExport, ReportsADesktopThatCannotBeMade) {
    write_text(home_ / "Desktop", "a file, not a folder");
    const auto r = save_reflections_export("a.html", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Failed to create directory for export: ", 0), 0u) << r.error();
}

TEST_F(ReflectionsExport, ReportsAWriteFailure) {
    std::filesystem::create_directories(home_ / "Desktop" / "taken.html");
    const auto r = save_reflections_export("taken.html", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Failed to write export file: Is a directory (os error 21)");
}

}  // namespace morvo
