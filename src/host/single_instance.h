#pragma once
// One running instance per user, keyed by the bundle identifier, without
// relying on a D-Bus session bus: a lock file decides who runs, a Unix socket
// carries a second launch's arguments to the running instance.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace morvo {

using SecondLaunchCallback = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

enum class InstanceRole { Primary, Secondary };

// Primary: this process runs; on_second_launch is called on a listener thread
// for each later launch. Secondary: another instance runs and has been handed
// args and the working directory; the caller ends.
InstanceRole claim_single_instance(const std::filesystem::path& dir, const std::string& key,
                                   const std::vector<std::string>& args, SecondLaunchCallback on_second_launch);

// $XDG_RUNTIME_DIR when usable, else a private folder under the temp directory.
std::filesystem::path single_instance_dir();

}  // namespace morvo
