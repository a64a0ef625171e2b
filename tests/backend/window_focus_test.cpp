/*
 * Checks focus_window against a fake window that records each call, looking at the order of the
 * window calls, the INFO and ERROR lines logged and the error text returned when one step fails.
 * Every test runs in the temporary home of TempHomeTest, and its log_text() is the log these tests
 * read. The last test checks that on_second_instance goes straight to showing and focusing the
 * window.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fake_window.h"
#include "host/window_focus.h"
#include "test_home.h"

namespace morvo {

class WindowFocus : public testing::TempHomeTest {
protected:
    // The INFO and ERROR messages in order, without timestamps.
    std::vector<std::string> messages() const {
        // Each line keeps only the text after its first space, which drops a leading timestamp; a
        // line with no space gives npos, and npos + 1 wraps to 0, so the whole line is kept.
        std::vector<std::string> out;
        std::istringstream lines(log_text());
        for (std::string line; std::getline(lines, line);) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
};

TEST_F(WindowFocus, MinimisedWindowIsRestoredThenFocused) {
    testing::FakeWindow w;
    w.minimized = true;
    // Asserted first, so the call list below is only compared after a successful focus.
    ASSERT_TRUE(focus_window(w));
    // The window is asked first, then restored, and only then shown and focused.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"is_minimized", "unminimize", "show", "set_focus"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[INFO] Focus window command called",
                                                    "[INFO] Window is minimized, unminimizing...",
                                                    "[INFO] Window unminimized", "[INFO] Window focused successfully"}));
}

// A window that is not minimised skips both unminimize log lines.
TEST_F(WindowFocus, VisibleWindowLogsOnlyTwoLines) {
    testing::FakeWindow w;
    ASSERT_TRUE(focus_window(w));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[INFO] Focus window command called",
                                                    "[INFO] Window focused successfully"}));
}

TEST_F(WindowFocus, EachFailureEndsTheCommandWithItsText) {
    struct Case {
        std::string fail_on, text;
    };
    // The window starts minimised, so all three steps run in turn until the one set to fail.
    for (const auto& c : {Case{"unminimize", "Failed to unminimize: event loop closed"},
                          Case{"show", "Failed to show window: event loop closed"},
                          Case{"set_focus", "Failed to set focus: event loop closed"}}) {
        testing::FakeWindow w;
        w.minimized = true;
        w.fail_on = c.fail_on;
        const auto r = focus_window(w);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.text);
        // The failing step is the last call, so nothing runs after a failure.
        EXPECT_EQ(w.calls.back(), c.fail_on);
        // Searched rather than compared, because the log also holds the INFO lines written before
        // the failure.
        EXPECT_NE(log_text().find("[ERROR] " + c.text), std::string::npos);
    }
}

TEST_F(WindowFocus, MissingWindowAndUnanswerableQuestion) {
    testing::FakeWindow gone;
    gone.present = false;
    EXPECT_EQ(focus_window(gone).error(), "Main window not found");
    testing::FakeWindow unsure;
    // A failed is_minimized is treated as not minimised: unminimize is skipped, but show and
    // set_focus still run and the focus succeeds.
    unsure.minimized = Error{"no answer"};
    ASSERT_TRUE(focus_window(unsure));
    EXPECT_EQ(unsure.calls, (std::vector<std::string>{"is_minimized", "show", "set_focus"}));
}

TEST_F(WindowFocus, SecondLaunchOnlyAsksForFocus) {
    testing::FakeWindow w;
    w.minimized = true;
    // Although the window is minimised, a second launch neither asks nor restores it, whatever
    // arguments and directory it passes.
    on_second_instance(w, {"--x"}, "/tmp");
    EXPECT_EQ(w.calls, (std::vector<std::string>{"show", "set_focus"}));
    EXPECT_NE(log_text().find("[INFO] Single instance detected, focusing existing window"), std::string::npos);
}

}  // namespace morvo
