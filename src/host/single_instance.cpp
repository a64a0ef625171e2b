/*
 * A per-user lock file decides which process is primary. The holder binds a Unix socket in the
 * same private directory and serves it on a detached thread. A later process that cannot take the
 * lock connects instead and sends its arguments and working directory as one newline-ended JSON
 * line. The server accepts only peers with the same uid and hands any string args it finds to the
 * callback. Setup failures lead to running as primary rather than not at all.
 */
#include "host/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/threads.h"
#include "common/user_dirs.h"
#include "common/log.h"

namespace morvo {

namespace fs = std::filesystem;

namespace {

// sun_path must hold the path plus a terminating NUL, hence the >= test; zeroing the struct first
// supplies that NUL.
bool fill_address(const fs::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    return true;
}

// Loops over partial sends and retries on EINTR; MSG_NOSIGNAL makes a closed peer an error return
// instead of SIGPIPE.
bool send_all(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

bool hand_over(const fs::path& socket_path, const std::vector<std::string>& args) {
    sockaddr_un addr{};
    if (!fill_address(socket_path, addr)) return false;
    const auto cwd = current_dir();
    // The replace handler substitutes invalid UTF-8 in args rather than throwing; cwd is empty
    // when it cannot be found.
    const std::string message =
        nlohmann::json{{"args", args}, {"cwd", cwd ? cwd->native() : std::string()}}.dump(-1, ' ', false,
                                                                                         nlohmann::json::error_handler_t::replace) +
        "\n";
    // The running instance may still be binding its socket: retry briefly.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // A fresh socket for each attempt; 50 attempts 40 ms apart give about two seconds before
        // giving up.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const bool sent = send_all(fd, message);
            ::close(fd);
            // No reply is awaited: success means the whole message was written.
            return sent;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
}

void serve(int listener, SecondLaunchCallback callback) {
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Any other accept error ends this thread, and later launches are no longer served.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        ucred peer{};
        socklen_t len = sizeof peer;
        // Connections from another uid are dropped unread.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        // Connections are handled one at a time on this thread, so the two-second receive timeout
        // keeps a silent peer from holding it.
        timeval timeout{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string data;
        char buf[4096];
        // Reading stops at 1 MiB, at a chunk ending in a newline, at end of stream, on timeout or
        // on error.
        while (data.size() < (1 << 20)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            if (data.back() == '\n') break;
        }
        ::close(fd);
        std::vector<std::string> args;
        std::string cwd;
        // Unparsable data still reaches the callback, with empty args and cwd.
        const auto message = nlohmann::json::parse(data, nullptr, false);
        if (message.is_object()) {
            if (message.contains("args") && message["args"].is_array())
                for (const auto& a : message["args"])
                    if (a.is_string()) args.push_back(a.get<std::string>());
            if (message.contains("cwd") && message["cwd"].is_string()) cwd = message["cwd"].get<std::string>();
        }
        callback(args, cwd);
    }
}

}  // namespace

fs::path single_instance_dir() {
    // XDG_RUNTIME_DIR is used only when it is absolute, is a directory and is owned by this uid.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
        struct stat st {};
        if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return run;
    }
    const char* tmp = std::getenv("TMPDIR");
    // For uid 1000 with no TMPDIR this is /tmp/com.app.morvo-1000. A failing mkdir is ignored
    // here, and claim_single_instance checks the directory itself.
    fs::path dir = fs::path(tmp && *tmp == '/' ? tmp : "/tmp") / ("com.app.morvo-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

InstanceRole claim_single_instance(const fs::path& dir, const std::string& key,
                                   const std::vector<std::string>& args, SecondLaunchCallback on_second_launch) {
    struct stat st {};
    // lstat does not follow a symlink; the directory must be ours, with no group or other write
    // bit.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 022) != 0) {
        log::warn("Single instance check skipped: " + dir.native() + " is not a private directory");
        return InstanceRole::Primary;
    }
    const fs::path lock_path = dir / (key + ".lock");
    const fs::path socket_path = dir / (key + ".sock");
    const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) {
        log::warn("Single instance check skipped: cannot open " + lock_path.native());
        return InstanceRole::Primary;
    }
    // Non-blocking exclusive lock; the kernel drops it when the process ends, so a crash leaves no
    // stale holder.
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_fd);
        if (hand_over(socket_path, args)) return InstanceRole::Secondary;
        // The holder does not answer: it is ending or hung. Running a second
        // window is better than not starting at all.
        log::warn("Running instance did not answer; starting anyway");
        return InstanceRole::Primary;
    }
    // The lock is held for the rest of this process.
    ::unlink(socket_path.c_str());
    sockaddr_un addr{};
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding needs the path free, hence the unlink of a leftover socket just above.
    if (listener < 0 || !fill_address(socket_path, addr) ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 8) != 0) {
        if (listener >= 0) ::close(listener);
        log::warn("Single instance socket unavailable at " + socket_path.native());
        return InstanceRole::Primary;
    }
    ::chmod(socket_path.c_str(), 0600);
    // The listener and callback move into a thread that serves for the rest of the process.
    start_detached_thread([listener, cb = std::move(on_second_launch)] { serve(listener, cb); });
    return InstanceRole::Primary;
}

}  // namespace morvo
