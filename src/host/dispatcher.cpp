/*
 * Looks each command up and wraps its handler and the reply into one task. The task goes to the
 * command thread, to the command's own lane, or to the shared background pool.
 */
#include "host/dispatcher.h"

namespace morvo {

Dispatcher::Dispatcher(const CommandTable& table) : table_(table) {}

void Dispatcher::dispatch(const std::string& name, nlohmann::json args, Reply reply) {
    const Command* command = table_.find(name);
    if (!command) {
        reply(Error{unknown_command_text(name)});
        return;
    }
    // The task owns the moved args and reply but only points at the Command held in the table.
    auto run = [command, args = std::move(args), reply = std::move(reply)]() { reply(command->handler(args)); };
    if (command->run_on == RunOn::CommandThread) command_thread_.post(std::move(run));
    else if (!command->lane.empty()) lane(command->lane).post(std::move(run));
    else background_.post(std::move(run));
}

WorkerPool& Dispatcher::lane(const std::string& name) {
    std::lock_guard g(lanes_lock_);
    auto& pool = lanes_[name];
    // Lanes are made lazily under the lock with one thread each, so one lane's commands run
    // strictly in turn.
    if (!pool) pool = std::make_unique<WorkerPool>(1);
    return *pool;
}

}  // namespace morvo
