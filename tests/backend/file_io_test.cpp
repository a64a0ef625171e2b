#include <gtest/gtest.h>

#include "files/file_io.h"
#include "test_home.h"

namespace morvo {

using testing::read_text;
using testing::write_text;

class FileIo : public testing::TempHomeTest {};

TEST_F(FileIo, NewFilesNeverReplaceOnesThatAppearedMeanwhile) {
    const auto target = root_ / "log.txt";
    write_text(target, "2025-03-14 09:26:53 written by the detector\n");
    const auto made = write_new_file(target, "# header\n");
    EXPECT_TRUE(already_exists(made));
    write_text(root_ / "old.txt", "old\n");
    EXPECT_TRUE(already_exists(copy_file_contents(root_ / "old.txt", target)));
    EXPECT_EQ(read_text(target), "2025-03-14 09:26:53 written by the detector\n");
}

TEST_F(FileIo, ReplaceLeavesNoTemporaryFilesBehind) {
    const auto target = root_ / "doc.html";
    ASSERT_TRUE(replace_file(target, "one"));
    ASSERT_TRUE(replace_file(target, "two"));
    EXPECT_EQ(read_text(target), "two");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root_)) ++files;
    EXPECT_EQ(files, 3);  // home, captured.log, doc.html
}

}  // namespace morvo
