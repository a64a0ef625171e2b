#pragma once
// Waiting for a camera that another program holds (a video call): the
// detector is tried again every period until it starts, or until the user
// stops waiting.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/result.h"
#include "supervisor/detector_settings.h"

namespace morvo {

class CameraWait {
public:
    using Start = std::function<Result<std::string>(const DetectorSettings&)>;

    static constexpr std::chrono::seconds kRetry{30};

    CameraWait(Start start, std::chrono::milliseconds retry = kRetry);
    ~CameraWait();
    CameraWait(const CameraWait&) = delete;
    CameraWait& operator=(const CameraWait&) = delete;

    // The camera is busy: wait for it, then start with these settings. While
    // waiting already, the settings replace the earlier ones.
    void begin(const DetectorSettings& settings);
    // The user stops waiting (or starts, stops or pauses by hand).
    void cancel();
    bool waiting() const;
    // What the wait would start with; none while not waiting.
    std::optional<DetectorSettings> waiting_settings() const;

private:
    void run();

    const Start start_;
    const std::chrono::milliseconds retry_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool waiting_ = false;      // guarded by lock_
    uint64_t generation_ = 0;   // guarded by lock_; each begin() counts
    bool ending_ = false;       // guarded by lock_
    // The generation a try of this thread began in; none between tries.
    std::optional<uint64_t> trying_;  // guarded by lock_
    DetectorSettings settings_;  // guarded by lock_
    std::thread thread_;
};

}  // namespace morvo
