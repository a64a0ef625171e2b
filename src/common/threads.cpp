/*
 * Hands out thread numbers from one atomic counter, kept per thread in a thread_local, and builds
 * a worker pool on detached threads that share one heap queue. start_detached_thread reserves a
 * number before the thread exists, so a thread that fails to start still uses one up.
 */
#include "common/threads.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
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
    // Threads not started through start_detached_thread, including the main thread, are numbered
    // lazily on their first call.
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

struct WorkerPool::Queue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
};

WorkerPool::WorkerPool(unsigned threads) : queue_(new Queue) {
    Queue* queue = queue_;
    unsigned started = 0;
    for (unsigned i = 0; i < threads; ++i)
        started += start_detached_thread([queue] {
            for (;;) {
                std::unique_lock g(queue->lock);
                // The predicate guards against spurious wakeups; each worker takes one job and
                // runs it outside the lock, so other workers keep dequeuing meanwhile.
                queue->ready.wait(g, [queue] { return !queue->jobs.empty(); });
                auto job = std::move(queue->jobs.front());
                queue->jobs.pop_front();
                g.unlock();
                job();
            }
        });
    if (started == 0) {
        std::fputs("unable to create worker threads\n", stderr);
        std::abort();
    }
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard g(queue_->lock);
        queue_->jobs.push_back(std::move(job));
    }
    queue_->ready.notify_one();
}

}  // namespace morvo
