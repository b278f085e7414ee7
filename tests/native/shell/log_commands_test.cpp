/*
 * Checks that a frontend log line is written with its tag, and that reading a log tail keeps the
 * last 200 lines and reports missing files and bad text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/app_log.hpp"
#include "shell/log_commands.hpp"
#include "support/temp_dir.hpp"

namespace wh {

TEST(AppLog, WriteAppLogPrefixesFrontend) {
  test::TempDir dir;
  ASSERT_TRUE(open_log_file(dir / "desktop.log"));
  testing::internal::CaptureStdout();
  // The two trailing spaces of the message must survive into the file; the echo to stdout is
  // captured only to keep it out of the test output.
  write_app_log("page says  ");
  (void)testing::internal::GetCapturedStdout();
  // The first 21 characters of the line are not checked; the rest must end with the tag, the
  // message unchanged and a newline.
  EXPECT_EQ(test::read_file(dir / "desktop.log").substr(21), " [frontend] page says  \n");
}

TEST(ReadLogTail, KeepsLast200Lines) {
  test::TempDir dir;
  std::string text;
  // Odd lines end in CRLF and even lines in LF, 250 lines in all.
  for (int i = 1; i <= 250; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  test::write_file(dir / "big.log", text);
  auto tail = read_log_tail(dir / "big.log");
  ASSERT_TRUE(tail.has_value());
  EXPECT_TRUE(tail->starts_with("line 51\nline 52\n"));
  EXPECT_TRUE(tail->ends_with("line 249\nline 250"));
  EXPECT_EQ(std::count(tail->begin(), tail->end(), '\n'), 199);

  test::write_file(dir / "empty.log", "");
  EXPECT_EQ(read_log_tail(dir / "empty.log"), std::string());
  // A missing file is not an error: the success value carries a notice text instead.
  EXPECT_EQ(read_log_tail(dir / "missing.log"), std::string("日志文件不存在"));

  // A byte that is not valid UTF-8 makes the whole read fail with the read-failure text.
  test::write_file(dir / "bad.log", "ok\n\xff\n");
  EXPECT_EQ(read_log_tail(dir / "bad.log"),
            std::unexpected(std::string("读取日志失败: stream did not contain valid UTF-8")));
}

}  // namespace wh
