#include "common/threads.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace morvo {

namespace {
std::atomic<unsigned long> next_number{1};
thread_local unsigned long this_number = 0;
// The main thread takes number 1 during static initialisation.
[[maybe_unused]] const unsigned long main_number = thread_number();
}  // namespace

unsigned long thread_number() {
    if (this_number == 0) this_number = next_number.fetch_add(1);
    return this_number;
}

bool start_detached_thread(std::function<void()> body) {
    const unsigned long number = next_number.fetch_add(1);
    try {
        std::thread([number, body = std::move(body)] {
            this_number = number;
            body();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace morvo
