#pragma once
// Where the detector program and its sounds are looked for.
#include <filesystem>
#include <optional>
#include <string>

namespace morvo {

inline constexpr const char* kDetectorName = "morvo";

// The shell's notions the search starts from; each may be unknown.
struct DetectorLocations {
    std::optional<std::filesystem::path> resource_dir;  // R
    std::optional<std::filesystem::path> config_dir;    // C
    std::optional<std::filesystem::path> self_exe;      // the running app
};

// The first accepted candidate, or nullopt.
std::optional<std::filesystem::path> find_detector_executable(const DetectorLocations& where);

// The detector's working directory, with the log line that names the choice.
struct SoundsDirChoice {
    std::filesystem::path dir;
    std::string log_line;
};
std::optional<SoundsDirChoice> choose_sounds_dir(const DetectorLocations& where);

}  // namespace morvo
