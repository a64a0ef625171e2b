#pragma once
// Finding, starting, watching and killing the detector program.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "supervisor/executable_search.h"
#include "supervisor/preview_frames.h"
#include "supervisor/python_process.h"

namespace morvo {

class DetectorSupervisor {
public:
    // preview: where the detector's preview frames go (none: no preview).
    DetectorSupervisor(PythonProcess& state, DetectorLocations where,
                       std::shared_ptr<PreviewFrames> preview = nullptr);

    Result<std::string> start_detector(const std::string& alert, std::optional<uint8_t> volume);
    Result<std::string> stop_detector();
    bool get_detector_status();
    bool get_detector_ready();
    std::vector<std::string> get_detector_logs();
    std::optional<std::string> get_detector_last_error();
    void shutdown_detector();

private:
    // Drops the child (its exit watch collects it) and wakes a start-up watch.
    void forget_child();

    PythonProcess& state_;
    DetectorLocations where_;
    std::shared_ptr<PreviewFrames> preview_;
};

}  // namespace morvo
