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

}  // namespace morvo
