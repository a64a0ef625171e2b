/*
 * Tests claim_single_instance. The first claim for a key in a private directory returns Primary.
 * Any later claim for that key returns Secondary and hands its arguments and working directory to
 * the first claim's callback. That callback runs on another thread, so the test receives its
 * results under a mutex and waits on a condition variable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

#include "host/single_instance.h"
#include "test_home.h"

namespace morvo {

class SingleInstance : public testing::TempHomeTest {};

TEST_F(SingleInstance, ASecondClaimHandsItsArgumentsToTheFirst) {
    const auto dir = root_ / "run";
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> got_args;
    std::string got_cwd;
    bool called = false;
    // Only the callback given to the Primary claim is ever expected to run; the Secondary's
    // callback is empty.
    ASSERT_EQ(claim_single_instance(dir, "com.app.morvo", {}, [&](const auto& args, const auto& cwd) {
                  std::lock_guard g(lock);
                  got_args = args;
                  got_cwd = cwd;
                  called = true;
                  arrived.notify_all();
              }),
              InstanceRole::Primary);
    // Fixes the working directory so the value forwarded by the second claim is known in advance.
    std::filesystem::current_path(root_);
    EXPECT_EQ(claim_single_instance(dir, "com.app.morvo", {"--flag", "x y"}, [](const auto&, const auto&) {}),
              InstanceRole::Secondary);
    std::unique_lock g(lock);
    // Waits at most five seconds; the predicate guards against spurious wakeups and against a
    // notify that came before the wait began.
    ASSERT_TRUE(arrived.wait_for(g, std::chrono::seconds(5), [&] { return called; }));
    EXPECT_EQ(got_args, (std::vector<std::string>{"--flag", "x y"}));
    EXPECT_EQ(got_cwd, root_.native());
    // Other keys are other apps.
    EXPECT_EQ(claim_single_instance(dir, "com.app.other", {}, [](const auto&, const auto&) {}), InstanceRole::Primary);
}

TEST_F(SingleInstance, ASharedDirectoryIsNotTrusted) {
    const auto dir = root_ / "shared";
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0777);
    // The claim still returns Primary in a world-writable directory, but the missing socket shows
    // nothing there can forward to it.
    EXPECT_EQ(claim_single_instance(dir, "com.app.morvo", {}, [](const auto&, const auto&) {}), InstanceRole::Primary);
    EXPECT_FALSE(std::filesystem::exists(dir / "com.app.morvo.sock"));
}

}  // namespace morvo
