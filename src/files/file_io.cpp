#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>

#include "common/text.h"

namespace morvo {

namespace {

Error os_error(int errnum) { return Error{os_error_text(errnum)}; }

constexpr const char* kNotRegularFile = "Not a regular file";
constexpr const char* kSymbolicLink = "Is a symbolic link (not followed)";

Status write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return success();
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
private:
    int fd_;
};

}  // namespace

Result<int> open_regular_file(const std::filesystem::path& path, int flags, int mode) {
    // A file that may be created is never reached through a link: a dangling
    // one would create it wherever the link points.
    if (flags & O_CREAT) flags |= O_NOFOLLOW;
    // Without O_NONBLOCK opening a FIFO waits for its other end.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    // ENXIO: a FIFO without a reader, or a device without its hardware.
    if (fd < 0 && errno == ENXIO) return Error{kNotRegularFile};
    if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW)) return Error{kSymbolicLink};
    if (fd < 0) return os_error(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return os_error(e);
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Error{kNotRegularFile};
    }
    // Reads and writes of a regular file never wait; drop the flag all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool path_taken(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool is_shown_file_name(const std::string& name) {
    return is_plain_file_name(name) && name.front() != '.' && reads_as_stored(name);
}

std::filesystem::path unused_file_path(const std::filesystem::path& dir, const std::string& name) {
    const std::filesystem::path plain(name);
    const std::string stem = plain.stem().native();
    const std::string ext = plain.extension().native();
    std::filesystem::path candidate = dir / name;
    for (int n = 2; path_taken(candidate); ++n) candidate = dir / (stem + " (" + std::to_string(n) + ")" + ext);
    return candidate;
}

std::filesystem::path set_aside_path(const std::filesystem::path& dir, const std::string& prefix,
                                     const std::string& ext) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    return unused_file_path(dir, prefix + stamp + ext);
}

bool path_exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

Error too_large(size_t size, size_t max_bytes) {
    return Error{"The file is too large to read (" + std::to_string(size) + " bytes, at most " +
                 std::to_string(max_bytes) + ")"};
}

}  // namespace

Result<std::string> read_file_bytes(const std::filesystem::path& path, size_t max_bytes) {
    auto opened = open_regular_file(path, O_RDONLY);
    if (!opened) return Error{opened.error()};
    Fd fd(*opened);
    // Refused before a byte is read: reading first would hold the whole file
    // in memory only to turn it away.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return os_error(errno);
    if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large(static_cast<size_t>(st.st_size), max_bytes);
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        if (n == 0) break;
        // A file still growing stops at the limit too.
        if (out.size() + static_cast<size_t>(n) > max_bytes) return too_large(out.size() + n, max_bytes);
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

Result<std::string> read_utf8_file(const std::filesystem::path& path, size_t max_bytes) {
    auto bytes = read_file_bytes(path, max_bytes);
    if (!bytes) return bytes;
    if (!is_valid_utf8(*bytes)) return Error{"stream did not contain valid UTF-8"};
    return bytes;
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
    auto opened = open_regular_file(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!opened) return Error{opened.error()};
    Fd fd(*opened);
    return write_fd(fd.get(), bytes);
}

Status write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return os_error(errno);
    Status written = write_fd(fd.get(), bytes);
    if (!written) ::unlink(path.c_str());  // ours since O_EXCL; half a file helps nobody
    return written;
}

bool already_exists(const Status& status) { return !status && status.error() == os_error_text(EEXIST); }

namespace {

// A rename or a new name is durable only once its folder is flushed too.
Status sync_folder(const std::filesystem::path& dir) {
    Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return os_error(errno);
    if (::fsync(fd.get()) != 0) return os_error(errno);
    return success();
}

}  // namespace

Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
    // A short name of its own: one derived from the target would pass the
    // file system's name limit for long targets.
    std::string tmpl = (path.parent_path() / ".morvo-XXXXXX").native();
    Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (fd.get() < 0) return os_error(errno);
    // mkostemp creates 0600; give the file the usual 0666 & ~umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.get(), 0666 & ~mask);
    Status written = write_fd(fd.get(), bytes);
    if (written && ::fsync(fd.get()) != 0) written = os_error(errno);
    if (written && ::rename(tmpl.c_str(), path.c_str()) != 0) written = os_error(errno);
    if (!written) {
        ::unlink(tmpl.c_str());
        return written;
    }
    return sync_folder(path.parent_path());
}

Status sync_file_and_folder(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return os_error(errno);
    if (::fsync(fd.get()) != 0) return os_error(errno);
    return sync_folder(path.parent_path());
}

Status copy_file_contents(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto opened = open_regular_file(from, O_RDONLY);
    if (!opened) return Error{opened.error()};
    Fd in(*opened);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return os_error(errno);
    if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0) return os_error(errno);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in.get(), buf, sizeof buf);
        Status step = success();
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) step = os_error(errno);
        else if (n > 0) step = write_fd(out.get(), std::string_view(buf, static_cast<size_t>(n)));
        if (!step) {
            ::unlink(to.c_str());  // a partial copy would block the next attempt
            return step;
        }
        if (n == 0) return success();
    }
}

Status make_directories(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return Error{os_error_text(ec)};
    return success();
}

}  // namespace morvo
