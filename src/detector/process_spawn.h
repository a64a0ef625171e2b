#pragma once
// Starting a child with piped output that dies with the app, and querying or
// killing it without blocking.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace morvo {

struct SpawnedChild {
    pid_t pid = -1;
    int stdout_fd = -1;  // read ends, owned by whoever reads them
    int stderr_fd = -1;
};

// A descriptor handed to the child as fd 3, its number named in the
// child's environment by env_name.
struct InheritedFd {
    int fd = -1;
    std::string env_name;
};

// Runs program with args in cwd, stdin and environment inherited. The kernel
// kills the child when the spawning thread's process ends.
Result<SpawnedChild> spawn_with_pipes(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      const std::filesystem::path& cwd,
                                      const std::optional<InheritedFd>& inherited = std::nullopt);

// waitpid(WNOHANG): the raw wait status once the child has ended, nullopt
// while it runs; an error text when the query fails.
Result<std::optional<int>> try_wait(pid_t pid);

// A short rendering that carries the raw wait status word.
std::string render_wait_status(int status);

// Collects an ended or killed child in the background so no zombie remains.
void reap_in_background(pid_t pid);

}  // namespace morvo
