/*
 * Implements the detector's bounded log buffer. Every method takes the mutex, so reader threads
 * can push while commands read, and push trims the oldest lines beyond kCapacity.
 */
#include "supervisor/python_process.h"

namespace morvo {

void DetectorLogBuffer::clear() {
    std::lock_guard g(lock_);
    lines_.clear();
}

void DetectorLogBuffer::push(std::string line) {
    std::lock_guard g(lock_);
    lines_.push_back(std::move(line));
    while (lines_.size() > kCapacity) lines_.pop_front();
}

std::vector<std::string> DetectorLogBuffer::snapshot() const {
    std::lock_guard g(lock_);
    return {lines_.begin(), lines_.end()};
}

bool DetectorLogBuffer::empty() const {
    std::lock_guard g(lock_);
    return lines_.empty();
}

std::string DetectorLogBuffer::recent(size_t n) const {
    std::lock_guard g(lock_);
    std::string out;
    // For example, with 3 lines and n = 8, from is 0 and all three are joined; with 100 lines,
    // from is 92.
    const size_t from = lines_.size() > n ? lines_.size() - n : 0;
    for (size_t i = from; i < lines_.size(); ++i) {
        if (i > from) out += '\n';
        out += lines_[i];
    }
    return out;
}

}  // namespace morvo
