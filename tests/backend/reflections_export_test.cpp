/*
 * Tests save_reflections_export, which writes an HTML export into the user's desktop folder, and
 * desktop_dir, which reads that folder from user-dirs.dirs in the fixture's config directory. The
 * export creates the folder when it is missing. It takes a "name (n)" form rather than overwriting
 * an existing file. It refuses any name that is not a plain visible file name before creating
 * anything, and it reports each failure under a fixed prefix.
 */
#include <gtest/gtest.h>

#include "common/user_dirs.h"
#include "files/reflections_export.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::with_file_size_limit;
using testing::write_text;

class ReflectionsExport : public testing::TempHomeTest {};

TEST_F(ReflectionsExport, CreatesTheDesktopAndNeverReplacesAFile) {
    const std::string name = "morvo-reflections-2025-03-05_09-05.html";
    const auto first = save_reflections_export(name, "<html>one</html>");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (home_ / "Desktop" / name).native());
    // A second export in the same minute, and the user's own notes.html.
    const auto second = save_reflections_export(name, "<html>two \xE2\x9C\x93</html>");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (home_ / "Desktop" / "morvo-reflections-2025-03-05_09-05 (2).html").native());
    EXPECT_EQ(read_text(*first), "<html>one</html>");
    EXPECT_EQ(read_text(*second), "<html>two \xE2\x9C\x93</html>");
    write_text(home_ / "Desktop" / "notes.html", "mine");
    const auto third = save_reflections_export("notes.html", "x");
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, (home_ / "Desktop" / "notes (2).html").native());
    EXPECT_EQ(read_text(home_ / "Desktop" / "notes.html"), "mine");
    EXPECT_EQ(log_text(), "");  // the command logs nothing
}

TEST_F(ReflectionsExport, GoesToTheConfiguredDesktopFolder) {
    // $HOME is replaced by the home folder, escaped quotes are unescaped, and an absolute path is
    // used as it stands. A value of $HOME alone, or a commented line, falls back to home/Desktop.
    // The music line before each case must be skipped.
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
        // Relative expectations are joined to root_, which holds home.
        const auto expected = c.expected.is_absolute() ? c.expected : root_ / c.expected;
        EXPECT_EQ(desktop_dir(), expected) << c.line;
    }
    write_text(root_ / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    const auto saved = save_reflections_export("r.html", "x");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (home_ / "Schreibtisch" / "r.html").native());
}

TEST_F(ReflectionsExport, OnlyPlainVisibleFileNamesAreWritten) {
    // Refused names: empty, dot names, paths with a separator, a leading dot, control characters
    // of any range including DEL, invisible formatting characters, and bytes that are not valid
    // UTF-8.
    for (const std::string name : {"", ".", "..", "../escape.html", "sub/dir.html", "/etc/passwd", ".hidden.html",
                                   "two\nlines.html", "tab\t.html", "bell\x7f.html", "c1\xC2\x85.html",
                                   "con\xE2\x80\xAEtxt.html", "isolate\xE2\x81\xA6.html", "\xFF.html"}) {
        const auto r = save_reflections_export(name, "x");
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error(), "Failed to write export file: the file name must be a plain name without a directory, a "
                             "leading dot or control characters") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(home_ / "escape.html"));
    EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop" / "sub"));
    EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop")) << "refused before anything is made";
    // The check refuses only the listed kinds of character, so letters outside ASCII pass.
    EXPECT_TRUE(save_reflections_export("Réflexions 日記.html", "x")) << "letters of any script are fine";
}

TEST_F(ReflectionsExport, ReportsADesktopThatCannotBeMade) {
    // A regular file at Desktop makes creating the folder fail.
    write_text(home_ / "Desktop", "a file, not a folder");
    const auto r = save_reflections_export("a.html", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Failed to create directory for export: ", 0), 0u) << r.error();
}

TEST_F(ReflectionsExport, AWriteThatFailsIsReportedAndLeavesNoHalfFile) {
    // Runs the save under a 4-byte file size limit, so writing 20 bytes fails; the partly written
    // file must not remain.
    const auto r = with_file_size_limit(4, [] { return save_reflections_export("big.html", "more than four bytes"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Failed to write export file: File too large (os error 27)");
    EXPECT_FALSE(std::filesystem::exists(home_ / "Desktop" / "big.html"));
}

}  // namespace morvo
