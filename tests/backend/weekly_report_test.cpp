/*
 * Tests save_weekly_report, which writes an HTML report and its PDF to the Desktop under the
 * temporary HOME using one shared free name. The PDF comes from a printing function passed in; the
 * tests' printer writes the HTML text, so its content can be checked. The tests also cover name
 * collisions, a failed print and names or Desktop states that are refused.
 */
#include <gtest/gtest.h>

#include "files/weekly_report.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

namespace {

// Writes the document itself as the "PDF", so the test sees what was printed.
Status copy_as_pdf(const std::string& html, const std::filesystem::path& target) {
    // The "PDF:" prefix tells the printed copy apart from the HTML file.
    write_text(target, "PDF:" + html);
    return success();
}

}  // namespace

class WeeklyReport : public testing::TempHomeTest {
protected:
    std::filesystem::path desktop() const { return home_ / "Desktop"; }
};

TEST_F(WeeklyReport, WritesBothFilesUnderOneNameAndNeverReplacesOne) {
    const auto first = save_weekly_report("morvo-weekly-report-2026-12-13_09-05", "<p>one</p>", copy_as_pdf);
    ASSERT_TRUE(first);
    // Both files use the given base name with their own extension.
    EXPECT_EQ(first->html_path, (desktop() / "morvo-weekly-report-2026-12-13_09-05.html").native());
    EXPECT_EQ(first->pdf_path, (desktop() / "morvo-weekly-report-2026-12-13_09-05.pdf").native());
    EXPECT_EQ(read_text(first->pdf_path), "PDF:<p>one</p>");

    // A PDF of that name alone (the user kept it, deleted the HTML) still takes the next name for both.
    std::filesystem::remove(first->html_path);
    const auto second = save_weekly_report("morvo-weekly-report-2026-12-13_09-05", "<p>two</p>", copy_as_pdf);
    ASSERT_TRUE(second);
    // The " (2)" suffix goes on both names, even though only the PDF name was taken.
    EXPECT_EQ(second->html_path, (desktop() / "morvo-weekly-report-2026-12-13_09-05 (2).html").native());
    EXPECT_EQ(second->pdf_path, (desktop() / "morvo-weekly-report-2026-12-13_09-05 (2).pdf").native());
    // The earlier PDF is left untouched.
    EXPECT_EQ(read_text(first->pdf_path), "PDF:<p>one</p>");
    EXPECT_EQ(read_text(second->html_path), "<p>two</p>");

    // A dangling link counts as taken: nothing is written through it.
    std::filesystem::create_symlink(root_ / "elsewhere.html", desktop() / "r.html");
    // r.html is a symbolic link to a file that does not exist.
    const auto third = save_weekly_report("r", "<p>three</p>", copy_as_pdf);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->html_path, (desktop() / "r (2).html").native());
    // The missing link target was not created.
    EXPECT_FALSE(std::filesystem::exists(root_ / "elsewhere.html"));
}

TEST_F(WeeklyReport, AFailedPrintKeepsTheDocumentAndLeavesNoPartialPdf) {
    // The printer writes part of a file and then fails.
    const auto saved = save_weekly_report("week", "<p>kept</p>", [](const std::string&, const std::filesystem::path& target) -> Status {
        write_text(target, "%PDF-half");
        return Error{"printer gone"};
    });
    // A print failure does not fail the save: the HTML path is returned, the PDF path is empty and
    // the error is kept in pdf_error.
    ASSERT_TRUE(saved);
    EXPECT_EQ(read_text(saved->html_path), "<p>kept</p>");
    EXPECT_EQ(saved->pdf_path, "");
    EXPECT_EQ(saved->pdf_error, "printer gone");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(desktop())) names.push_back(e.path().filename());
    // Only the HTML remains, so the partial PDF was removed.
    EXPECT_EQ(names, std::vector<std::string>{"week.html"});
}

TEST_F(WeeklyReport, RefusesNamesThatLeadElsewhereAndReportsAnUnwritableDesktop) {
    // Empty, dot and hidden names, path separators, absolute paths and names with control or other
    // refused characters each fail with the write-error prefix.
    for (const std::string name : {"", ".", "..", ".hidden", "../escape", "sub/dir", "/etc/passwd",
                                   "report\xE2\x80\xAEfdp", "two\nlines"}) {
        const auto r = save_weekly_report(name, "x", copy_as_pdf);
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().rfind("Failed to write export file: ", 0), 0u) << name;
    }
    // A regular file at the Desktop path makes creating the directory fail, reported with its own
    // prefix.
    write_text(desktop(), "a file where the folder should be");
    const auto r = save_weekly_report("week", "x", copy_as_pdf);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Failed to create directory for export: ", 0), 0u) << r.error();
}

}  // namespace morvo
