/*
 * Stores commands by name; find returns a pointer into the map, or null for an unknown name.
 */
#include "host/command_table.h"

namespace morvo {

void CommandTable::add(const std::string& name, RunOn run_on, CommandHandler handler, std::string lane) {
    // Adding a name again replaces its entry.
    commands_[name] = Command{run_on, std::move(handler), std::move(lane)};
}

const Command* CommandTable::find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::string unknown_command_text(const std::string& name) { return "command " + name + " not found"; }

}  // namespace morvo
