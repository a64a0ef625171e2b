/*
 * Gives each test a private temporary root, points HOME and the XDG variables inside it, and
 * routes the backend log into a file there. TearDown restores the working directory, resets the
 * log and deletes the tree. Small helpers read and write files and poll for conditions that other
 * threads bring about.
 */
#include "test_home.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/log.h"

namespace morvo::testing {

namespace fs = std::filesystem;

void TempHomeTest::SetUp() {
    // mkdtemp fills in the XXXXXX in place and creates the directory, so the string must stay
    // writable.
    std::string tmpl = (fs::temp_directory_path() / "morvo-test-XXXXXX").native();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    home_ = root_ / "home";
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    log_path_ = root_ / "captured.log";
    const int fd = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Resetting first means the install starts fresh rather than from an earlier test's logger.
    log::reset_for_tests();
    ASSERT_TRUE(log::install({fd, log_path_.native(), 0, {}}, nullptr));
    // Tests change the working directory; TearDown restores this one.
    saved_cwd_ = fs::current_path();
}

void TempHomeTest::TearDown() {
    log::reset_for_tests();
    fs::current_path(saved_cwd_);
    std::error_code ec;
    // Gives the owner full rights again, in case a test removed them, so remove_all can descend;
    // errors are ignored.
    fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

std::string TempHomeTest::log_text() const { return read_text(log_path_); }

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline, so a condition that turns true right at the end still
    // counts.
    return done();
}

}  // namespace morvo::testing
