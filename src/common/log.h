#pragma once
// The process-wide logger: a file sink (DEBUG and above) and a console sink
// (INFO and above). Records are dropped while no logger is installed.
#include <cstdint>
#include <string>
#include <string_view>

namespace morvo::log {

enum class Level { Error, Warn, Info, Debug, Trace };

inline constexpr std::string_view kTarget = "morvo_app_lib";

void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view m) { write(Level::Error, kTarget, m); }
inline void warn(std::string_view m) { write(Level::Warn, kTarget, m); }
inline void info(std::string_view m) { write(Level::Info, kTarget, m); }
inline void debug(std::string_view m) { write(Level::Debug, kTarget, m); }

// Installs both sinks; the file sink writes to fd, which the logger owns from
// now on. Fails with a reason when a logger is already installed.
bool install(int fd, std::string* reason);
bool installed();

// The file layout of one record at the given UTC time.
std::string format_file_line(Level level, std::string_view target, unsigned long thread,
                             std::string_view message, int64_t unix_seconds, uint32_t nanos);

// For tests: forget the installed logger (closing its file).
void reset_for_tests();

}  // namespace morvo::log
