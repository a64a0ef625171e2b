#pragma once
// Runs commands off the window's thread: inline commands one at a time in
// arrival order on the command thread, background commands on a small pool.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/threads.h"
#include "host/command_table.h"

namespace morvo {

class Dispatcher {
public:
    using Reply = std::function<void(CommandResult)>;

    // Background commands that may run at once; more wait their turn.
    static constexpr unsigned kBackgroundThreads = 4;

    // The table must outlive the dispatcher. The threads are started here and
    // live as long as the process (children they spawn die with it).
    explicit Dispatcher(const CommandTable& table);

    // reply runs on the thread that ran the command (or at once for an
    // unknown name).
    void dispatch(const std::string& name, nlohmann::json args, Reply reply);

private:
    WorkerPool& lane(const std::string& name);

    const CommandTable& table_;
    WorkerPool command_thread_{1};
    WorkerPool background_{kBackgroundThreads};
    std::mutex lanes_lock_;
    std::map<std::string, std::unique_ptr<WorkerPool>> lanes_;  // one thread each, made on first use
};

}  // namespace morvo
