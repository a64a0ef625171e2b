#pragma once
// Runs commands off the window's thread: inline commands one at a time in
// arrival order on the command thread, background commands on their own.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "host/command_table.h"

namespace morvo {

class Dispatcher {
public:
    using Reply = std::function<void(CommandResult)>;

    // The table must outlive the dispatcher. The command thread is started here
    // and lives as long as the process (children it spawns die with it).
    explicit Dispatcher(const CommandTable& table);

    // reply runs on the thread that ran the command (or at once for an
    // unknown name).
    void dispatch(const std::string& name, nlohmann::json args, Reply reply);

private:
    struct Job {
        const Command* command;
        nlohmann::json args;
        Reply reply;
    };
    struct Queue {
        std::mutex lock;
        std::condition_variable ready;
        std::deque<Job> jobs;
    };

    const CommandTable& table_;
    Queue* queue_;  // shared with the command thread, never freed
};

}  // namespace morvo
