/*
 * Drains one detector output stream on a detached thread. read_lines splits raw reads into lines
 * capped at kMaxDetectorLine. It passes each line to handle_line, which logs it, buffers it and
 * sets the shared ready flag on "[READY]". StreamLatch counts readers that are still running, so
 * an exit report can wait for their last lines.
 */
#include "supervisor/output_reader.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/text.h"
#include "common/threads.h"
#include "common/log.h"

namespace morvo {

namespace {

void handle_line(std::string& line, DetectorStream stream, DetectorLogBuffer& logs, Locked<bool>& ready) {
    // Dropping a trailing CR lets CRLF lines match the same prefixes. Lines that are not valid
    // UTF-8 are neither logged nor buffered.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!is_valid_utf8(line)) return;  // not text: skipped
    if (stream == DetectorStream::Stdout) {
        log::debug("[stdout] " + line);
        if (line.find("[READY]") != std::string::npos) {
            log::info("Python detector is READY - setup complete");
            ready.set(true);
        }
        // An alert held back by a pose the user marked "not biting", in the
        // log so that it can be checked.
        if (line.rfind("held back: ", 0) == 0) log::info("Alert held back: " + line.substr(11));
        if (line.rfind("left out: ", 0) == 0) log::warn("Left out: " + line.substr(10));
        logs.push("[Python stdout] " + line);
    } else {
        log::debug("[stderr] " + line);
        logs.push("[Python stderr] " + line);
    }
}

// Cuts an over-long line back to a whole UTF-8 character.
void truncate_to_limit(std::string& line) {
    // The line holds kMaxDetectorLine + 1 bytes here. resize drops one byte, then up to three more
    // trailing bytes go until the text is valid, which removes the leftover bytes of a character
    // cut in two.
    line.resize(kMaxDetectorLine);
    for (int k = 0; k < 3 && !line.empty() && !is_valid_utf8(line); ++k) line.pop_back();
}

void read_lines(int fd, DetectorStream stream, DetectorLogBuffer& logs, Locked<bool>& ready) {
    std::string line;
    bool overlong = false;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // End of file or a read error ends the loop; EINTR is retried.
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                handle_line(line, stream, logs, ready);
                line.clear();
                overlong = false;
            } else if (!overlong) {
                line += buf[i];
                if (line.size() > kMaxDetectorLine) {
                    truncate_to_limit(line);
                    overlong = true;
                }
            }
        }
    }
    // A last line without a newline is still handled.
    if (!line.empty()) handle_line(line, stream, logs, ready);
    ::close(fd);
    log::debug(stream == DetectorStream::Stdout ? "Python stdout stream ended" : "Python stderr stream ended");
}

}  // namespace

void StreamLatch::opened() {
    std::lock_guard g(lock_);
    ++open_;
}

void StreamLatch::closed() {
    std::lock_guard g(lock_);
    --open_;
    changed_.notify_all();
}

bool StreamLatch::wait_closed(std::chrono::milliseconds timeout) {
    std::unique_lock g(lock_);
    // The predicate is rechecked after spurious wakeups. The result is false if any stream is
    // still open when the time runs out.
    return changed_.wait_for(g, timeout, [this] { return open_ <= 0; });
}

bool start_output_reader(int fd, DetectorStream stream, std::shared_ptr<DetectorLogBuffer> logs,
                         std::shared_ptr<Locked<bool>> ready, std::shared_ptr<StreamLatch> latch) {
    // Counted before the thread starts, so wait_closed cannot see zero while this reader is still
    // pending.
    latch->opened();
    const bool started = start_detached_thread([fd, stream, logs, ready, latch] {
        read_lines(fd, stream, *logs, *ready);
        latch->closed();
    });
    // When no thread starts, fd is closed here and the latch is balanced, so no wait stalls on a
    // reader that never ran.
    if (!started) {
        ::close(fd);
        latch->closed();
    }
    return started;
}

}  // namespace morvo
