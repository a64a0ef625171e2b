#pragma once
// Appends detection lines to the detection log the app reads.
#include <filesystem>
#include <string>

namespace morvo::detector {

// ~/Library/Application Support/Morvo/morvo_detections.log, or empty without a home.
std::filesystem::path detection_log_path();

// Opens the file for this one line, creating the folder when missing.
bool append_detection_line(const std::filesystem::path& log, const std::string& line);

// "YYYY-MM-DD HH:MM:SS" in local time, then the free text.
std::string detection_line(std::time_t when, const std::string& text);

}  // namespace morvo::detector
