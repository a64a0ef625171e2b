#pragma once
#include <filesystem>
#include <optional>

namespace morvo {

// HOME when set and not empty, else the user database's home directory.
std::optional<std::filesystem::path> home_dir();

// The working directory, or nullopt when it cannot be determined.
std::optional<std::filesystem::path> current_dir();

}  // namespace morvo
