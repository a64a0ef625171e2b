#include "host/dispatcher.h"

#include <cstdlib>
#include <cstdio>

#include "common/threads.h"

namespace morvo {

Dispatcher::Dispatcher(const CommandTable& table) : table_(table), queue_(new Queue) {
    Queue* queue = queue_;
    const bool started = start_detached_thread([queue] {
        for (;;) {
            std::unique_lock g(queue->lock);
            queue->ready.wait(g, [queue] { return !queue->jobs.empty(); });
            Job job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
            g.unlock();
            job.reply(job.command->handler(job.args));
        }
    });
    if (!started) {
        std::fputs("unable to create the command thread\n", stderr);
        std::abort();
    }
}

void Dispatcher::dispatch(const std::string& name, nlohmann::json args, Reply reply) {
    const Command* command = table_.find(name);
    if (!command) {
        reply(Error{unknown_command_text(name)});
        return;
    }
    if (command->run_on == RunOn::Background) {
        auto run = [command, args = std::move(args), reply]() { reply(command->handler(args)); };
        if (!start_detached_thread(run)) reply(Error{"failed to start a background task"});
        return;
    }
    {
        std::lock_guard g(queue_->lock);
        queue_->jobs.push_back(Job{command, std::move(args), std::move(reply)});
    }
    queue_->ready.notify_one();
}

}  // namespace morvo
