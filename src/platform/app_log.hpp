#pragma once
// The shell's log: one line per message, stamped at UTC+8, to stdout and desktop.log.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/guarded.hpp"
#include "platform/unique_fd.hpp"

namespace wh {

struct CivilDateTime {
  int year, month, day, hour, minute, second;
};

// Seconds since the Unix epoch (negative counts as 0) to the civil date and time at UTC+8.
CivilDateTime civil_time_utc8(std::int64_t unix_seconds);
// "[YYYY-MM-DD hh:mm:ss] message\n"
std::string format_log_line(const CivilDateTime& at, std::string_view message);

// The open desktop.log; set once at start-up and kept for the life of the process.
extern Guarded<std::optional<UniqueFd>> LOG_FILE;

// Creates or empties the log file and stores it in LOG_FILE; false when it cannot be opened.
bool open_log_file(const std::filesystem::path& path);
// Never fails: prints the trimmed line to stdout and writes the whole line to the log file.
void app_log(std::string_view message);

}  // namespace wh
