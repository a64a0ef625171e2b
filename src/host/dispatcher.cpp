#include "host/dispatcher.h"

namespace morvo {

Dispatcher::Dispatcher(const CommandTable& table) : table_(table) {}

void Dispatcher::dispatch(const std::string& name, nlohmann::json args, Reply reply) {
    const Command* command = table_.find(name);
    if (!command) {
        reply(Error{unknown_command_text(name)});
        return;
    }
    auto run = [command, args = std::move(args), reply = std::move(reply)]() { reply(command->handler(args)); };
    if (command->run_on == RunOn::Background) background_.post(std::move(run));
    else command_thread_.post(std::move(run));
}

}  // namespace morvo
