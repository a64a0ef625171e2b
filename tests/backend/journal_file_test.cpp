/*
 * Tests the journal store in the app data directory. save_journal_file replaces the whole file.
 * read_journal_file returns either an error or an optional text, which is empty when no file
 * exists. set_aside_journal and set_aside_journal_file keep unreadable content under new names.
 * The fixture counts entries in the app directory to show that no temporary file is left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "files/journal_file.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class JournalFile : public testing::TempHomeTest {
protected:
    std::filesystem::path file() const { return app_dir() / kJournalFileName; }
    int files_in_app_dir() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(app_dir())) ++n;
        return n;
    }
};

TEST_F(JournalFile, SavesWholeAndReadsBack) {
    auto none = read_journal_file();
    ASSERT_TRUE(none);
    // With no journal saved, the read succeeds but holds no text, which is distinct from a read
    // error.
    EXPECT_FALSE(none->has_value());
    ASSERT_TRUE(save_journal_file(R"([{"id":"1"}])"));
    ASSERT_TRUE(save_journal_file(R"([{"id":"1"},{"id":"2"}])"));
    auto text = read_journal_file();
    ASSERT_TRUE(text && text->has_value());
    EXPECT_EQ(**text, R"([{"id":"1"},{"id":"2"}])");
    EXPECT_EQ(files_in_app_dir(), 1);  // no temporary file left behind
}

TEST_F(JournalFile, AFailedSaveLeavesTheLastSavedJournal) {
    ASSERT_TRUE(save_journal_file("[1]"));
    ::chmod(app_dir().c_str(), 0500);
    const auto saved = save_journal_file("[1,2]");
    ::chmod(app_dir().c_str(), 0700);
    if (::geteuid() != 0) {  // root writes anyway
        ASSERT_FALSE(saved);
        // rfind(..., 0) == 0 checks that the error begins with this text, allowing more detail
        // after it.
        EXPECT_EQ(saved.error().rfind("Failed to save journal file: Permission denied (os error 13)", 0), 0u);
        EXPECT_EQ(read_text(file()), "[1]");
    }
    // Whatever stands at the path is never read as a journal, and never replaced by a failed read.
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    EXPECT_FALSE(read_journal_file());
}

TEST_F(JournalFile, UnreadableCopiesAreSetAsideUnderNamesOfTheirOwn) {
    auto first = set_aside_journal("[{\"id\": ");
    // Different content must get different paths, both inside the app directory.
    auto second = set_aside_journal("\xff\xfe");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(read_text(*first), "[{\"id\": ");
    EXPECT_EQ(read_text(*second), "\xff\xfe");
    EXPECT_EQ(std::filesystem::path(*first).parent_path(), app_dir());

    // Bytes that are not valid text make the read fail. set_aside_journal_file must then move the
    // file away, leave nothing at the journal path and log a warning.
    write_text(file(), "\xff not text");
    EXPECT_FALSE(read_journal_file());
    auto moved = set_aside_journal_file();
    ASSERT_TRUE(moved);
    EXPECT_EQ(read_text(*moved), "\xff not text");
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_NE(log_text().find("[WARN] The unreadable journal file was set aside at"), std::string::npos);
}

}  // namespace morvo
