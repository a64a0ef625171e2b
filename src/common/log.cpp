#include "common/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "common/text.h"
#include "common/threads.h"

namespace morvo::log {

namespace {

struct Logger {
    FileSink file;
    bool colour = false;
    std::mutex file_lock;
    std::mutex console_lock;
};

std::mutex install_lock;
Logger* current = nullptr;

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "";
}

std::string_view level_colour(Level level) {
    switch (level) {
        case Level::Error: return "\x1b[31m";
        case Level::Warn: return "\x1b[33m";
        case Level::Info: return "\x1b[32m";
        default: return "\x1b[34m";
    }
}

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a lost record never stops the application
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

std::string file_line_now(Level level, std::string_view target, std::string_view message, const timespec& ts) {
    return format_file_line(level, target, thread_number(), message, ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec));
}

// Moves a full log aside and starts a fresh one; the caller holds file_lock.
// When the log cannot be moved aside (something that cannot be replaced
// stands at ".1") or no fresh file can be made, the log in use starts over
// instead: whatever is in the way, the log stays bounded.
void rotate(FileSink& file, const timespec& ts) {
    const std::string previous = file.path + ".1";
    std::string kept_failure;
    // A log deleted meanwhile (ENOENT) is simply started again.
    if (::rename(file.path.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
        kept_failure = os_error_text(errno);
    } else {
        const int fd =
            ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(file.fd);
            file.fd = fd;
        } else {
            kept_failure = os_error_text(errno);
        }
    }
    if (!kept_failure.empty() && ::ftruncate(file.fd, 0) != 0) return;
    for (const auto& line : file.banner) write_all(file.fd, file_line_now(Level::Info, kTarget, line, ts));
    if (!kept_failure.empty())
        write_all(file.fd, file_line_now(Level::Warn, kTarget,
                                         "The full log could not be kept as " + previous + " (" + kept_failure +
                                             "); it was started over",
                                         ts));
}

}  // namespace

std::string format_file_line(Level level, std::string_view target, unsigned long thread,
                             std::string_view message, int64_t unix_seconds, uint32_t nanos) {
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    gmtime_r(&t, &tm);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string line = stamp;
    if (nanos != 0) {
        char frac[16];
        std::snprintf(frac, sizeof frac, ".%09u", nanos);
        std::string f = frac;
        while (f.back() == '0') f.pop_back();
        line += f;
    }
    line += "Z [";
    line += level_name(level);
    line += "] ";
    if (level == Level::Debug) {
        line += "(" + std::to_string(thread) + ") ";
        line += target;
        line += ": ";
    }
    line += message;
    line += '\n';
    return line;
}

void write(Level level, std::string_view target, std::string_view message) {
    if (level == Level::Trace) return;
    Logger* logger;
    {
        std::lock_guard g(install_lock);
        logger = current;
    }
    if (!logger) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // A record is always valid UTF-8 (paths and a detector's output may not be),
    // so the log can be read back.
    std::string valid;
    if (!is_valid_utf8(message)) message = valid = utf8_lossy(message);
    {
        const std::string line = file_line_now(level, target, message, ts);
        std::lock_guard g(logger->file_lock);
        write_all(logger->file.fd, line);
        struct stat st {};
        if (logger->file.max_bytes && ::fstat(logger->file.fd, &st) == 0 &&
            static_cast<uint64_t>(st.st_size) > logger->file.max_bytes)
            rotate(logger->file, ts);
    }
    if (level == Level::Debug) return;
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    std::string line = clock;
    line += " [";
    if (logger->colour) line += level_colour(level);
    line += level_name(level);
    if (logger->colour) line += "\x1b[0m";
    line += "] ";
    line += message;
    line += '\n';
    std::lock_guard g(logger->console_lock);
    write_all(level == Level::Error ? STDERR_FILENO : STDOUT_FILENO, line);
}

bool install(FileSink sink, std::string* reason) {
    std::lock_guard g(install_lock);
    if (current) {
        if (reason) *reason = "attempted to set a logger after the logging system was already initialized";
        ::close(sink.fd);
        return false;
    }
    auto* logger = new Logger;  // lives for the rest of the process
    logger->file = std::move(sink);
    const char* term = std::getenv("TERM");
    logger->colour = isatty(STDOUT_FILENO) && term && std::string_view(term) != "dumb" &&
                     !std::getenv("NO_COLOR");
    current = logger;
    return true;
}

bool installed() {
    std::lock_guard g(install_lock);
    return current != nullptr;
}

void reset_for_tests() {
    std::lock_guard g(install_lock);
    if (!current) return;
    // A detached thread of an earlier test may still be writing through it:
    // the logger stays allocated, its file goes.
    std::lock_guard file(current->file_lock);
    ::close(current->file.fd);
    current->file.fd = -1;
    current = nullptr;
}

}  // namespace morvo::log
