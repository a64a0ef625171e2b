/*
 * Exercises the command dispatcher and the invoke-message parser. Each dispatcher test registers
 * handlers in a CommandTable, builds a Dispatcher over it and sends calls through dispatch, each
 * with its own answer callback. Handlers, callbacks and the test thread meet through one mutex and
 * condition variable, so every wait checks its predicate under that mutex. The tests measure how
 * many background handlers run at once, check that command-thread calls answer in the order sent,
 * and check that calls sharing a lane name are applied in order while the command thread is
 * blocked. The last test feeds parse_invoke_message texts, each paired with the error it must
 * give.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/dispatcher.h"
#include "host/invoke_message.h"

namespace morvo {

using nlohmann::json;

// Every handler blocks until release is set, so running climbs to the pool size and stays there.
// With 200 calls, the peak kept in most must equal kBackgroundThreads, and all 200 must be
// answered once the handlers are released.
TEST(Dispatcher, BackgroundCommandsShareASmallPoolAndAllAreAnswered) {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0, most = 0, answered = 0;
    bool release = false;
    CommandTable table;
    // Each handler raises running, records the peak and wakes the test, then blocks while still
    // counted as running.
    table.add("wait", RunOn::Background, [&](const json&) -> CommandResult {
        std::unique_lock g(lock);
        most = std::max(most, ++running);
        changed.notify_all();
        // wait drops the mutex while blocked, so other handlers can enter and raise running as
        // well.
        changed.wait(g, [&] { return release; });
        --running;
        return json(true);
    });
    Dispatcher dispatcher(table);
    constexpr int kCalls = 200;
    for (int i = 0; i < kCalls; ++i)
        dispatcher.dispatch("wait", json::object(), [&](CommandResult r) {
            std::lock_guard g(lock);
            // Adds one only for a successful result equal to true, so a failed or different answer
            // leaves answered short and makes the final wait time out.
            answered += r && r.value() == json(true);
            changed.notify_all();
        });
    {
        std::unique_lock g(lock);
        changed.wait(g, [&] { return running == int(Dispatcher::kBackgroundThreads); });
    }
    // Give any extra thread the chance to pick up a call before looking.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::unique_lock g(lock);
    // The sleep above gives any extra worker time to start a handler; had one done so, most would
    // exceed the pool size.
    EXPECT_EQ(most, int(Dispatcher::kBackgroundThreads));
    // The flag is set under the mutex before notify_all, so each blocked handler sees it; wait_for
    // then drops the mutex, letting the callbacks count.
    release = true;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(g, std::chrono::seconds(10), [&] { return answered == kCalls; })) << answered;
}

// The handler sleeps n % 3 ms (0, 1, 2, 0, ...), so later calls are often quicker than earlier
// ones; had calls run side by side, a quicker one could answer first and break the order 0 to 19.
TEST(Dispatcher, CommandThreadRunsInArrivalOrder) {
    std::mutex lock;
    std::condition_variable done;
    std::vector<int> order;
    CommandTable table;
    table.add("note", RunOn::CommandThread, [&](const json& args) -> CommandResult {
        std::this_thread::sleep_for(std::chrono::milliseconds(args["n"].get<int>() % 3));
        return args["n"];
    });
    Dispatcher dispatcher(table);
    for (int n = 0; n < 20; ++n)
        dispatcher.dispatch("note", {{"n", n}}, [&](CommandResult r) {
            std::lock_guard g(lock);
            order.push_back(r.value().get<int>());
            done.notify_all();
        });
    std::unique_lock g(lock);
    // ASSERT rather than EXPECT, so order[n] below is never read when fewer than 20 answers came
    // back.
    ASSERT_TRUE(done.wait_for(g, std::chrono::seconds(10), [&] { return order.size() == 20; }));
    for (int n = 0; n < 20; ++n) EXPECT_EQ(order[n], n);
}

// long_read holds the command thread until release, then 40 alternating enable and disable calls
// are sent. enable sleeps 3 ms and disable does not, so a disable run alongside the enable before
// it would land first and break the match with sent.
TEST(Dispatcher, ALaneAppliesItsCallsInOrderWhileTheCommandThreadIsBusy) {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> applied;
    bool command_thread_busy = false, release = false;
    CommandTable table;
    table.add("long_read", RunOn::CommandThread, [&](const json&) -> CommandResult {
        std::unique_lock g(lock);
        command_thread_busy = true;
        changed.notify_all();
        changed.wait(g, [&] { return release; });
        return json(nullptr);
    });
    // On, off, on, ...: a later call never overtakes an earlier one.
    for (const char* name : {"enable", "disable"})
        table.add(name, RunOn::Background, [&, name](const json&) -> CommandResult {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::string(name) == "enable" ? 3 : 0));
            std::lock_guard g(lock);
            applied.push_back(name);
            changed.notify_all();
            return json(nullptr);
        }, "autostart");
    Dispatcher dispatcher(table);
    dispatcher.dispatch("long_read", json::object(), [](CommandResult) {});
    {
        std::unique_lock g(lock);
        // The lane calls must be sent only once long_read holds the command thread.
        changed.wait(g, [&] { return command_thread_busy; });
    }
    std::vector<std::string> sent;
    for (int i = 0; i < 40; ++i) {
        sent.push_back(i % 2 ? "disable" : "enable");
        dispatcher.dispatch(sent.back(), json::object(), [](CommandResult) {});
    }
    std::unique_lock g(lock);
    // These calls finish while long_read is still blocked, so they never wait on the command
    // thread.
    ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(10), [&] { return applied.size() == sent.size(); }));
    EXPECT_EQ(applied, sent);
    // Frees the blocked long_read handler before the dispatcher and the locals it captured go out
    // of scope.
    release = true;
    changed.notify_all();
}

// Wraps inner in depth brackets: nested(2) gives "[[1]]".
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// The depth limit counts the outer object and the args object: nested(62) makes 64 levels and is
// accepted, nested(63) makes 65 and is refused. Nesting 150000 deep must give the same error, and
// brackets inside a string value must not count toward the depth.
TEST(InvokeMessage, ReadsCommandAndArgsAndRefusesDeepNesting) {
    struct Case {
        std::string text;
        std::string error;  // empty: accepted
    };
    const std::string too_deep = "invoke message nested deeper than 64 levels";
    const Case cases[] = {
        {R"({"command":"greet","args":{"name":"Ada"}})", ""},
        {R"({"command":"get_detector_status"})", ""},
        {R"({"command":"x","args":{"a":)" + nested(62) + "}}", ""},
        {R"({"command":"x","args":{"a":)" + nested(63) + "}}", too_deep},
        {R"({"command":"x","args":{"a":)" + nested(150000) + "}}", too_deep},
        {R"({"command":"x","args":{"a":")" + std::string(1000, '[') + R"(\"{"}})", ""},
        {R"({"args":{}})", "malformed invoke message"},
        {R"({"command":5})", "malformed invoke message"},
        {"[1]", "malformed invoke message"},
        {"", "malformed invoke message"},
        {R"({"command":"x")", "malformed invoke message"},
    };
    for (const auto& c : cases) {
        const auto m = parse_invoke_message(c.text);
        if (c.error.empty()) EXPECT_TRUE(m) << c.text.substr(0, 80);
        else EXPECT_EQ(m ? "accepted" : m.error(), c.error) << c.text.substr(0, 80);
    }
    const auto greet = parse_invoke_message(R"({"command":"greet","args":{"name":"Ada"}})");
    EXPECT_EQ(greet->command, "greet");
    EXPECT_EQ(greet->args, json({{"name", "Ada"}}));
    // A message without args gets an empty object as its args.
    EXPECT_EQ(parse_invoke_message(R"({"command":"x"})")->args, json::object());
}

}  // namespace morvo
