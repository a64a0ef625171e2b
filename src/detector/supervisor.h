#pragma once
// Finding, starting, watching and killing the detector program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "detector/executable_search.h"
#include "detector/python_process.h"

namespace morvo {

class DetectorSupervisor {
public:
    DetectorSupervisor(PythonProcess& state, DetectorLocations where);

    Result<std::string> start_detector(const std::string& alert, std::optional<uint8_t> volume);
    Result<std::string> stop_detector();
    bool get_detector_status();
    bool get_detector_ready();
    std::vector<std::string> get_detector_logs();
    std::optional<std::string> get_detector_last_error();
    void shutdown_detector();

private:
    // SIGKILL unless the exit was already collected; the caller holds the child lock.
    Status kill_child();
    // Drops the child, reaping it in the background when still uncollected.
    void forget_child();

    PythonProcess& state_;
    DetectorLocations where_;
};

}  // namespace morvo
