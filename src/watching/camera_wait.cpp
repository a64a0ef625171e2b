#include "watching/camera_wait.h"

#include "common/log.h"

namespace morvo {

CameraWait::CameraWait(Start start, std::chrono::milliseconds retry)
    : start_(std::move(start)), retry_(retry), thread_([this] { run(); }) {}

CameraWait::~CameraWait() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CameraWait::begin(const DetectorSettings& settings) {
    {
        std::lock_guard guard(lock_);
        // A try of this thread that was cancelled meanwhile reports its busy
        // camera too late: the user has stopped waiting.
        if (trying_ && *trying_ != generation_ && std::this_thread::get_id() == thread_.get_id()) return;
        if (!waiting_)
            log::warn("Waiting for the camera (in use by another program): trying again every " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(retry_).count()) + " s");
        waiting_ = true;
        ++generation_;
        settings_ = settings;
    }
    changed_.notify_all();
}

void CameraWait::cancel() {
    {
        std::lock_guard guard(lock_);
        if (!waiting_) return;
        waiting_ = false;
        ++generation_;
    }
    changed_.notify_all();
    log::info("Stopped waiting for the camera");
}

bool CameraWait::waiting() const {
    std::lock_guard guard(lock_);
    return waiting_;
}

std::optional<DetectorSettings> CameraWait::waiting_settings() const {
    std::lock_guard guard(lock_);
    if (!waiting_) return std::nullopt;
    return settings_;
}

void CameraWait::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return ending_ || waiting_; });
        if (ending_) return;
        const uint64_t armed = generation_;
        // A new begin() or a cancel() starts the wait over or ends it.
        if (changed_.wait_for(guard, retry_, [&] { return ending_ || generation_ != armed; })) continue;
        const DetectorSettings settings = settings_;
        trying_ = armed;
        guard.unlock();
        auto started = start_(settings);
        guard.lock();
        trying_.reset();
        // Busy again: the detector's report called begin() meanwhile, and
        // the wait goes on. A cancel() meanwhile has ended it already.
        if (generation_ != armed) continue;
        waiting_ = false;
        if (started) log::info("The camera is free again: detection resumed");
        else log::error("Stopped waiting for the camera: " + started.error());
    }
}

}  // namespace morvo
