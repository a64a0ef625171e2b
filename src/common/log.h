#pragma once
// The process-wide logger: a file sink (DEBUG and above) and a console sink
// (INFO and above). Records are dropped while no logger is installed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvo::log {

enum class Level { Error, Warn, Info, Debug, Trace };

inline constexpr std::string_view kTarget = "morvo_app_lib";

void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view m) { write(Level::Error, kTarget, m); }
inline void warn(std::string_view m) { write(Level::Warn, kTarget, m); }
inline void info(std::string_view m) { write(Level::Info, kTarget, m); }
inline void debug(std::string_view m) { write(Level::Debug, kTarget, m); }

// Where the file sink writes. When max_bytes is set and the file grows past
// it, the file becomes path + ".1" (replacing an older one) and a fresh file
// at path starts with the banner lines, so the log never fills a disk.
struct FileSink {
    int fd;  // owned by the logger from install on
    std::string path;
    uint64_t max_bytes = 0;  // 0: no limit
    std::vector<std::string> banner;
};

// Installs both sinks. Fails with a reason when a logger is already installed.
bool install(FileSink sink, std::string* reason);
bool installed();

// The file layout of one record at the given UTC time.
std::string format_file_line(Level level, std::string_view target, unsigned long thread,
                             std::string_view message, int64_t unix_seconds, uint32_t nanos);

// For tests: forget the installed logger (closing its file).
void reset_for_tests();

}  // namespace morvo::log
