#pragma once
// Each test gets its own HOME (and XDG directories) and a captured backend log.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace morvo::testing {

class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the backend logged during the test.
    std::string log_text() const;
    std::filesystem::path app_dir() const { return home_ / "Library" / "Application Support" / "Morvo"; }
    std::filesystem::path legacy_dir() const { return home_ / "Library" / "Application Support" / "Harlun"; }

    std::filesystem::path root_;
    std::filesystem::path home_;
    std::filesystem::path log_path_;

private:
    std::filesystem::path saved_cwd_;
};

std::string read_text(const std::filesystem::path& path);

// Whether done() turns true within the time, asked every few milliseconds
// (for work that other threads do).
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(3));
void write_text(const std::filesystem::path& path, const std::string& text);

// Runs work with files limited to `bytes`: a write past it fails as a full
// disk would (EFBIG), even for root, whom permissions do not stop.
template <class Work>
auto with_file_size_limit(rlim_t bytes, Work work) {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    auto result = work();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    return result;
}

}  // namespace morvo::testing
