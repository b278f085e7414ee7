/*
 * Turns messages into timestamped log lines at a fixed UTC+8 offset and writes each one to stdout
 * and, once one has been opened, to the shared log file. The date is worked out by hand from Unix
 * seconds rather than through a time zone, and format_log_line zero-pads every field.
 */
#include "platform/app_log.hpp"

#include <fcntl.h>

#include <chrono>
#include <cstdio>

#include "platform/text_rules.hpp"

namespace wh {

Guarded<std::optional<UniqueFd>> LOG_FILE;

namespace {
// Gregorian rule: 2000 is a leap year, 1900 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Left-pads with zeros up to width and keeps longer numbers whole, so 7 at width 2 becomes "07"
// and 12345 at width 4 stays 12345.
void pad(std::string& out, int value, int width) {
  auto digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}
}  // namespace

// The eight hours are added before splitting into days and seconds of day: Unix 0 becomes day 0
// plus 28800 seconds, so 1970-01-01 08:00:00. Whole years are then subtracted from 1970 on,
// followed by months.
CivilDateTime civil_time_utc8(std::int64_t unix_seconds) {
  auto seconds = (unix_seconds < 0 ? 0 : unix_seconds) + 8 * 3600;
  auto days = seconds / 86400;
  const auto time_of_day = seconds % 86400;
  CivilDateTime at{};
  at.hour = static_cast<int>(time_of_day / 3600);
  at.minute = static_cast<int>(time_of_day % 3600 / 60);
  at.second = static_cast<int>(time_of_day % 60);

  int year = 1970;
  while (days >= (is_leap(year) ? 366 : 365)) {
    days -= is_leap(year) ? 366 : 365;
    ++year;
  }
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  // Index 11 is never tested, so December takes whatever days remain.
  while (month < 11) {
    // February gains a day in leap years: 59 remaining days in 1972 leave 28 after January, which
    // fits in 29, so the date is 29 February.
    const int length = kMonthDays[month] + (month == 1 && is_leap(year) ? 1 : 0);
    if (days < length) break;
    days -= length;
    ++month;
  }
  at.year = year;
  at.month = month + 1;
  at.day = static_cast<int>(days) + 1;
  return at;
}

std::string format_log_line(const CivilDateTime& at, std::string_view message) {
  std::string line = "[";
  pad(line, at.year, 4);
  line += '-';
  pad(line, at.month, 2);
  line += '-';
  pad(line, at.day, 2);
  line += ' ';
  pad(line, at.hour, 2);
  line += ':';
  pad(line, at.minute, 2);
  line += ':';
  pad(line, at.second, 2);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

bool open_log_file(const std::filesystem::path& path) {
  // O_TRUNC empties the previous log at start-up, and O_APPEND makes each write land at the end.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644));
  if (!fd) return false;
  auto stored = LOG_FILE.with([&](std::optional<UniqueFd>& slot) { slot = std::move(fd); });
  // Returns false also when LOG_FILE.with yields no value, even though the file itself opened.
  return stored.has_value();
}

void app_log(std::string_view message) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const auto line = format_log_line(civil_time_utc8(now), message);

  // stdout gets the line as trim_unicode returns it plus one newline, while the file gets the
  // formatted line unchanged.
  std::string printed(trim_unicode(line));
  printed += '\n';
  std::fwrite(printed.data(), 1, printed.size(), stdout);
  std::fflush(stdout);

  // A poisoned lock only keeps the line out of the file.
  (void)LOG_FILE.with([&](std::optional<UniqueFd>& file) {
    if (file) (void)write_all(file->get(), line.data(), line.size());
  });
}

}  // namespace wh
