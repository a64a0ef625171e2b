#pragma once
// Backend threads numbered in creation order (1 is the main thread), as the
// backend log shows them.
#include <functional>
#include <string>

namespace morvo {

// The calling thread's number; threads not started through start_detached_thread get
// the next free number on first use.
unsigned long thread_number();

// Starts a detached thread. Returns false when it cannot be created.
bool start_detached_thread(std::function<void()> body);

// A fixed number of detached threads running posted jobs in arrival order.
// The threads and their queue live as long as the process.
class WorkerPool {
public:
    // Aborts when not even one thread can be started.
    explicit WorkerPool(unsigned threads);
    void post(std::function<void()> job);

private:
    struct Queue;
    Queue* queue_;
};

}  // namespace morvo
