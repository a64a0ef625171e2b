#pragma once
// Each test gets its own HOME (and XDG directories) and a captured backend log.
#include <gtest/gtest.h>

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

}  // namespace morvo::testing
