#pragma once
// Finding, starting, watching and killing the detector program.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "supervisor/detector_settings.h"
#include "supervisor/executable_search.h"
#include "supervisor/preview_frames.h"
#include "supervisor/process_spawn.h"
#include "supervisor/python_process.h"

namespace morvo {

class DetectorSupervisor {
public:
    // preview: where the detector's preview frames go (none: no preview).
    DetectorSupervisor(PythonProcess& state, DetectorLocations where,
                       std::shared_ptr<PreviewFrames> preview = nullptr);

    Result<std::string> start_detector(const std::string& alert, std::optional<uint8_t> volume);
    // Starts with the chosen camera (or, when it is gone, the first one);
    // MORVO_DETECTOR_SOURCE in the app's environment wins over the choice.
    Result<std::string> start(const DetectorSettings& settings);
    Result<std::string> stop_detector();
    bool get_detector_status();
    bool get_detector_ready();
    std::vector<std::string> get_detector_logs();
    std::optional<std::string> get_detector_last_error();
    // What the running detector was started with; none while none runs.
    std::optional<DetectorSettings> running_settings();
    void shutdown_detector();

    // Called when a detector ends because its camera is in use by another
    // program or was taken away, with the settings it ran with (at start
    // from the starting thread, later from its exit watch). Set before use.
    void on_camera_unavailable(std::function<void(const DetectorSettings&)> handler);

private:
    Result<std::string> start_with_env(const DetectorSettings& settings, const EnvEntries& env);
    // Drops the child (its exit watch collects it) and wakes a start-up watch.
    void forget_child();

    PythonProcess& state_;
    DetectorLocations where_;
    std::shared_ptr<PreviewFrames> preview_;
    std::function<void(const DetectorSettings&)> camera_unavailable_;
};

}  // namespace morvo
