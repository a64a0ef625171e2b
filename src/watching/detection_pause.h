#pragma once
// A pause of detection: the detector stops (the camera goes off) and starts
// again with the same settings when the pause ends. The pause is kept in a
// file, so it outlives a restart of the app.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/result.h"
#include "supervisor/detector_settings.h"

namespace morvo {

using WallClock = std::chrono::system_clock;

class DetectionPause {
public:
    using Start = std::function<Result<std::string>(const DetectorSettings&)>;
    using Stop = std::function<void()>;

    // file: where the pause is kept; start and stop act on the detector.
    DetectionPause(std::filesystem::path file, Start start, Stop stop);
    ~DetectionPause();
    DetectionPause(const DetectionPause&) = delete;
    DetectionPause& operator=(const DetectionPause&) = delete;

    // Takes up a pause kept by an earlier run: one still to end is armed,
    // one that ended while the app was closed is dropped.
    void restore();

    // Stops the detector until `until`, then starts it with `settings`.
    // A new pause replaces the one under way.
    Status pause(WallClock::time_point until, DetectorSettings settings);

    // Ends the pause now and starts the detector.
    Result<std::string> resume();

    // Forgets the pause without starting anything (the user started or
    // stopped the detector by hand).
    void cancel();

    std::optional<WallClock::time_point> paused_until() const;

private:
    struct Pending {
        WallClock::time_point until;
        DetectorSettings settings;
    };

    void run();
    Status keep(const Pending& pending);
    void forget_file();

    const std::filesystem::path file_;
    const Start start_;
    const Stop stop_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Pending> pending_;  // guarded by lock_
    bool ending_ = false;             // guarded by lock_
    std::thread timer_;
};

// "2026-12-13 14:30:00" in local time, as the logs write moments.
std::string local_moment(WallClock::time_point t);

}  // namespace morvo
