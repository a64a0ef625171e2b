#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace morvo {

// What the detector is started with.
struct DetectorSettings {
    std::string alert;
    std::optional<uint8_t> volume;
    std::string camera;  // the chosen device's path; empty: the first camera
};

}  // namespace morvo
