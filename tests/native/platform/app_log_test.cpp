/*
 * Checks the app log. Timestamps are rendered as civil time at a fixed UTC+8, whole lines go to
 * the log file and lines trimmed of trailing white space go to stdout. Printing still works after
 * an exception inside the log-file lock.
 */
#include <gtest/gtest.h>

#include "platform/app_log.hpp"
#include "support/temp_dir.hpp"

namespace wh {
namespace {
// Builds epoch seconds from UTC fields with timegm, so the cases do not depend on the machine's
// local zone.
std::int64_t utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return timegm(&tm);
}

// With an empty message the line is just the bracketed stamp, a space and the newline.
std::string stamp(std::int64_t seconds) { return format_log_line(civil_time_utc8(seconds), ""); }
}  // namespace

TEST(AppLog, CivilDateAtUtcPlus8) {
  struct Case {
    std::int64_t seconds;
    const char* line;
  };
  // Most cases sit at, or one second short of, a day, month, leap-day or year boundary once eight
  // hours are added, which exercises the leap rules for years divisible by 4, 100 and 400.
  const Case cases[] = {
      {utc(2025, 12, 31, 23, 30, 0), "[2026-01-01 07:30:00] \n"},
      {utc(2024, 2, 28, 15, 59, 59), "[2024-02-28 23:59:59] \n"},
      {utc(2024, 2, 28, 16, 0, 0), "[2024-02-29 00:00:00] \n"},
      {utc(2023, 2, 28, 16, 0, 0), "[2023-03-01 00:00:00] \n"},
      {utc(2000, 2, 28, 16, 0, 0), "[2000-02-29 00:00:00] \n"},  // divisible by 400
      {utc(2100, 2, 28, 16, 0, 0), "[2100-03-01 00:00:00] \n"},  // divisible by 100 only
      {utc(2024, 12, 31, 15, 59, 59), "[2024-12-31 23:59:59] \n"},
      {utc(2024, 12, 31, 16, 0, 0), "[2025-01-01 00:00:00] \n"},
      {0, "[1970-01-01 08:00:00] \n"},
      {-5, "[1970-01-01 08:00:00] \n"},  // before the epoch counts as 0
  };
  for (const auto& c : cases) EXPECT_EQ(stamp(c.seconds), c.line) << c.seconds;
}

TEST(AppLog, WritesWholeLineToFileAndTrimmedLineToStdout) {
  test::TempDir dir;
  ASSERT_TRUE(open_log_file(dir / "desktop.log"));
  testing::internal::CaptureStdout();
  app_log("  hello  \t");
  app_log("two\nlines");
  const auto out = testing::internal::GetCapturedStdout();

  // File: the whole lines. Stdout: each line ending at its last character that is not white space.
  const auto file = test::read_file(dir / "desktop.log");
  // The first message has no newline of its own, so the first newline in the file ends its line.
  const auto first_end = file.find('\n') + 1;
  const auto first = file.substr(0, first_end), second = file.substr(first_end);
  EXPECT_TRUE(first.ends_with("]   hello  \t\n")) << first;
  EXPECT_TRUE(second.ends_with("] two\nlines\n")) << second;
  // first ends in two spaces, a tab and a newline, so dropping four characters and adding one
  // newline gives the stdout form; second ends in a letter and prints unchanged.
  EXPECT_EQ(out, first.substr(0, first.size() - 4) + "\n" + second);

  // Opening again empties the file.
  ASSERT_TRUE(open_log_file(dir / "desktop.log"));
  EXPECT_EQ(test::read_file(dir / "desktop.log"), "");
}

TEST(AppLog, PoisonedLogLockStillPrints) {
  // Throwing inside LOG_FILE.with poisons the lock; the app_log after it must still reach stdout.
  EXPECT_THROW((void)LOG_FILE.with([](std::optional<UniqueFd>&) -> int { throw 1; }), int);
  testing::internal::CaptureStdout();
  app_log("still printed");
  EXPECT_TRUE(testing::internal::GetCapturedStdout().ends_with("] still printed\n"));
}

}  // namespace wh
