#include "supervisor/process_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <cstring>
#include <linux/close_range.h>

extern char** environ;

#include "common/text.h"
#include "common/threads.h"

namespace morvo {

namespace {

[[noreturn]] void child_fail(int report_fd, int err) {
    ssize_t ignored = ::write(report_fd, &err, sizeof err);
    (void)ignored;
    _exit(127);
}

// The kernel ends the child itself with the app (its parent-death signal),
// but not what the child started. A small guard joins the child's group and
// waits on a pipe whose other end only the app holds: when the app ends, in
// whatever way, the pipe reads as closed and the guard ends the whole group,
// itself included. Orphaned at once, so the app never has to collect it.
// Returns the app's end of the pipe, or -1 when no guard could be started.
int start_group_guard(pid_t group) {
    int life[2];
    if (::pipe2(life, O_CLOEXEC) != 0) return -1;
    static const char kScript[] = "read -r _; kill -KILL -\"$0\" 2>/dev/null";
    const std::string group_text = std::to_string(group);
    const char* argv[] = {"sh", "-c", kScript, group_text.c_str(), nullptr};
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() != 0) _exit(0);
        if (::setpgid(0, group) != 0) _exit(0);  // the child is gone already
        if (::dup2(life[0], STDIN_FILENO) < 0) _exit(0);
        ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv("/bin/sh", const_cast<char* const*>(argv));
        _exit(0);
    }
    ::close(life[0]);
    if (middle < 0) {
        ::close(life[1]);
        return -1;
    }
    int status;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    return life[1];
}

}  // namespace

Result<SpawnedChild> spawn_with_pipes(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      const std::filesystem::path& cwd,
                                      const std::optional<InheritedFd>& inherited,
                                      const EnvEntries& env) {
    int out[2], err[2], report[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return Error{os_error_text(errno)};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(out[0]); ::close(out[1]);
        return Error{os_error_text(e)};
    }
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int e = errno;
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        return Error{os_error_text(e)};
    }
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    constexpr int kInheritedFd = 3;
    EnvEntries set = env;
    if (inherited) set.emplace_back(inherited->env_name, std::to_string(kInheritedFd));
    std::vector<std::string> env_entries;
    std::vector<char*> envp;
    if (!set.empty()) {
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            const bool replaced = std::any_of(set.begin(), set.end(), [&](const auto& kv) {
                return entry.size() > kv.first.size() && entry.substr(0, kv.first.size()) == kv.first &&
                       entry[kv.first.size()] == '=';
            });
            if (!replaced) env_entries.emplace_back(entry);
        }
        for (const auto& [name, value] : set) env_entries.push_back(name + "=" + value);
        for (auto& e : env_entries) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) _exit(127);  // the parent died before prctl
        // A group of its own, so whatever it starts (GStreamer or OpenCV may)
        // ends with it.
        ::setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        if (::dup2(out[1], STDOUT_FILENO) < 0 || ::dup2(err[1], STDERR_FILENO) < 0)
            child_fail(report[1], errno);
        unsigned first_closed = kInheritedFd;
        int report_fd = report[1];
        if (inherited) {
            // The failure report must not be the descriptor that fd 3 replaces.
            if (report_fd == kInheritedFd && (report_fd = ::fcntl(report_fd, F_DUPFD_CLOEXEC, kInheritedFd + 1)) < 0)
                _exit(127);
            // dup2 onto itself would keep close-on-exec, so that case clears it.
            if (inherited->fd == kInheritedFd ? ::fcntl(kInheritedFd, F_SETFD, 0) < 0
                                              : ::dup2(inherited->fd, kInheritedFd) < 0)
                child_fail(report_fd, errno);
            first_closed = kInheritedFd + 1;
        }
        // Descriptors of the app (display, sockets) are not the child's business.
        ::syscall(SYS_close_range, first_closed, ~0U, CLOSE_RANGE_CLOEXEC);
        if (::chdir(cwd.c_str()) != 0) child_fail(report_fd, errno);
        if (!envp.empty()) ::execve(program.c_str(), argv.data(), envp.data());
        else ::execv(program.c_str(), argv.data());
        child_fail(report_fd, errno);
    }
    const int fork_errno = errno;
    if (pid > 0) ::setpgid(pid, pid);  // either side may run first
    ::close(out[1]);
    ::close(err[1]);
    ::close(report[1]);
    if (pid < 0) {
        ::close(out[0]); ::close(err[0]); ::close(report[0]);
        return Error{os_error_text(fork_errno)};
    }
    int child_errno = 0;
    ssize_t n;
    do n = ::read(report[0], &child_errno, sizeof child_errno);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
        ::close(out[0]); ::close(err[0]);
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return Error{os_error_text(child_errno)};
    }
    return SpawnedChild{pid, out[0], err[0], start_group_guard(pid)};
}

ExitWatch::~ExitWatch() {
    if (group_guard_fd_ >= 0) ::close(group_guard_fd_);
}

std::shared_ptr<ExitWatch> ExitWatch::start(pid_t pid, OnExit on_exit, int group_guard_fd) {
    std::shared_ptr<ExitWatch> watch(new ExitWatch(pid, std::move(on_exit), group_guard_fd));
    if (!start_detached_thread([watch] { watch->wait_for_exit(); })) {
        std::lock_guard g(watch->lock_);
        watch->failure_ = "cannot follow the process: " + os_error_text(EAGAIN);
    }
    return watch;
}

void ExitWatch::wait_for_exit() {
    // Wait without collecting, then collect under the lock: kill() never
    // signals a pid that was already given back to the system.
    siginfo_t info{};
    int r;
    do r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    while (r < 0 && errno == EINTR);
    int status = 0;
    bool killed = false;
    {
        std::lock_guard g(lock_);
        if (r < 0) {
            failure_ = os_error_text(errno);
            return;
        }
        // Until it is collected the pid names this group and no other: whatever
        // the program left running ends with it.
        ::kill(-pid_, SIGKILL);
        pid_t collected;
        do collected = ::waitpid(pid_, &status, 0);
        while (collected < 0 && errno == EINTR);
        if (collected < 0) {
            failure_ = os_error_text(errno);
            return;
        }
        status_ = status;
        killed = killed_;
    }
    if (on_exit_) on_exit_(status, killed);
}

Result<std::optional<int>> ExitWatch::status() const {
    std::lock_guard g(lock_);
    if (status_) return std::optional<int>{*status_};
    if (failure_) return Error{*failure_};
    return std::optional<int>{};
}

Status ExitWatch::kill() {
    std::lock_guard g(lock_);
    if (status_) return success();
    if (::kill(-pid_, SIGKILL) != 0 && ::kill(pid_, SIGKILL) != 0) return Error{os_error_text(errno)};
    killed_ = true;
    return success();
}

std::string render_wait_status(int status) {
    std::string text = std::to_string(status);
    if (WIFEXITED(status)) text += " (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
    else if (WIFSIGNALED(status)) text += " (killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    return text;
}

}  // namespace morvo
