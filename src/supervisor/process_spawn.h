#pragma once
// Starting a child with piped output that dies with the app, and following
// and killing it without blocking.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace morvo {

struct SpawnedChild {
    pid_t pid = -1;
    int stdout_fd = -1;  // read ends, owned by whoever reads them
    int stderr_fd = -1;
    // Held by the app while the child lives: when the app ends, however it
    // ends, the child's whole group ends with it. -1 without such a guard.
    int group_guard_fd = -1;
};

// A descriptor handed to the child as fd 3, its number named in the
// child's environment by env_name.
struct InheritedFd {
    int fd = -1;
    std::string env_name;
};

// NAME=value entries the child's environment gets on top of the app's.
using EnvEntries = std::vector<std::pair<std::string, std::string>>;

// Runs program with args in cwd, stdin and environment inherited (with
// `env` set over it), in a process group of its own. The kernel kills the
// child when the spawning thread's process ends, and its group guard the rest
// of its group.
Result<SpawnedChild> spawn_with_pipes(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      const std::filesystem::path& cwd,
                                      const std::optional<InheritedFd>& inherited = std::nullopt,
                                      const EnvEntries& env = {});

// Follows a spawned child from a thread of its own, which collects it the
// moment it ends, so no zombie waits for the next status query.
class ExitWatch {
public:
    // Called once the child is collected, from the watching thread, with its
    // wait status and whether kill() ended it.
    using OnExit = std::function<void(int status, bool killed)>;

    // Starts following pid, a child of this process; holds its group guard
    // (SpawnedChild::group_guard_fd) until the watch goes.
    static std::shared_ptr<ExitWatch> start(pid_t pid, OnExit on_exit = {}, int group_guard_fd = -1);
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

    // The raw wait status once the child has ended, nullopt while it runs; an
    // error text when it could not be followed.
    Result<std::optional<int>> status() const;

    // SIGKILL unless the child was already collected (its pid may then
    // belong to another process).
    Status kill();

private:
    ExitWatch(pid_t pid, OnExit on_exit, int group_guard_fd)
        : pid_(pid), on_exit_(std::move(on_exit)), group_guard_fd_(group_guard_fd) {}
    void wait_for_exit();

    const pid_t pid_;
    const OnExit on_exit_;
    const int group_guard_fd_;
    mutable std::mutex lock_;
    bool killed_ = false;  // guarded by lock_
    std::optional<int> status_;
    std::optional<std::string> failure_;
};

// A short rendering that carries the raw wait status word.
std::string render_wait_status(int status);

}  // namespace morvo
