#pragma once
// Named commands with JSON arguments and a JSON result or one error text.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace morvo {

using CommandResult = Result<nlohmann::json>;
using CommandHandler = std::function<CommandResult(const nlohmann::json& args)>;

enum class RunOn {
    CommandThread,  // one at a time, in arrival order
    Background,     // a task of its own, concurrent with the command thread
};

struct Command {
    RunOn run_on;
    CommandHandler handler;
    // Background commands of one lane run one at a time, in arrival order,
    // beside everything else (calls for one setting or one file); none: any order.
    std::string lane;
};

class CommandTable {
public:
    void add(const std::string& name, RunOn run_on, CommandHandler handler, std::string lane = {});
    const Command* find(const std::string& name) const;

private:
    std::map<std::string, Command> commands_;
};

std::string unknown_command_text(const std::string& name);

}  // namespace morvo
