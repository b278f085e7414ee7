/*
 * Tests for read_cli_log_in, which returns the tail of server.log beside the application, and for
 * the back-end supervision commands. The commands are checked with no child stored, with a back
 * end already listening, with a missing port, and after the shared process lock is poisoned.
 */
#include <gtest/gtest.h>

#include "supervision_support.hpp"
#include "support/command_call.hpp"

namespace wh {
namespace {
using test::TempDir;
using test::write_file;

CommandResult call(std::string_view name, const Json& args) {
  static const auto commands = backend_supervision_commands();
  return test::call_command(commands, name, args);
}

TEST(CliLog, TailOfServerLog) {
  TempDir temp;
  const auto exe = temp / "wrenhaven-desktop";
  std::string lines_250, lines_51_to_250;
  for (int i = 1; i <= 250; ++i) {
    lines_250 += "line " + std::to_string(i) + "\n";
    if (i >= 51) lines_51_to_250 += (i > 51 ? "\n" : "") + ("line " + std::to_string(i));
  }
  struct Case {
    const char* what;
    std::optional<std::string> file;  // nothing: no server.log
    std::expected<std::string, std::string> result;
  };
  // CRLF becomes LF and an empty file gives an empty tail; a file that is not UTF-8 is an error
  // rather than a lossy read.
  const Case cases[] = {
      {"250 lines", lines_250, lines_51_to_250},
      {"last line without LF", "a\r\nb\nc", "a\nb\nc"},
      {"empty", "", ""},
      {"missing", std::nullopt, "CLI 日志文件不存在"},
      {"not UTF-8", "ok\n\xff\n",
       std::unexpected(std::string("读取日志失败: stream did not contain valid UTF-8"))},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(temp / "server.log");
    if (c.file) write_file(temp / "server.log", *c.file);
    EXPECT_EQ(read_cli_log_in(exe), c.result) << c.what;
  }
  // An error getting the application path is wrapped, and a bare name with no folder part leaves
  // no folder to look in.
  EXPECT_EQ(read_cli_log_in(std::unexpected(std::string("Permission denied (os error 13)"))),
            std::unexpected(std::string("无法获取应用路径: Permission denied (os error 13)")));
  EXPECT_EQ(read_cli_log_in(std::filesystem::path("wrenhaven-desktop")),
            std::unexpected(std::string("无法获取应用目录")));
}

TEST(SupervisionCommands, AnswerThroughTheirEntries) {
  TempDir temp;
  test::LogCapture log(temp / "desktop.log");
  // Nothing stored: no child, and stopping logs nothing.
  EXPECT_EQ(call("backend_status", Json::object()), Json(false));
  EXPECT_EQ(call("stop_backend", Json::object()), Json(nullptr));
  EXPECT_TRUE(log.messages().empty());

  // A back end that answers already: 0, without looking for one to start.
  test::FakeBackend backend("ok");
  ASSERT_NE(backend.port(), 0);
  // This is the port of a back end that already answers, so start returns 0 and logs one line.
  EXPECT_EQ(call("start_backend", {{"workspacePath", ""}, {"port", backend.port()}}), Json(0));
  EXPECT_EQ(log.messages().size(), 1u);

  auto missing = call("start_backend", {{"workspacePath", ""}});
  ASSERT_FALSE(missing);
  // Without a port, the argument error names the missing field.
  EXPECT_NE(missing.error().find("port"), std::string::npos) << missing.error();
  auto tail = call("read_cli_log", {{"workspacePath", "/anything"}});
  ASSERT_TRUE(tail) << tail.error();
  EXPECT_TRUE(tail->is_string());
}

TEST(SupervisionCommands, UnusableLockIsTheLockError) {
  // Poisoning is for good, so it happens in a child process of the test.
  EXPECT_EXIT(
      {
        try {
          (void)BACKEND_PROCESS.with([](auto&) -> int { throw 1; });
        } catch (int) {
        }
        const std::string lock = "锁错误: poisoned lock: another task failed inside";
        bool all = true;
        for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
                 {"backend_status", Json::object()},
                 {"stop_backend", Json::object()},
                 {"start_backend", {{"workspacePath", ""}, {"port", 1u}}}}) {
          // Each command must give exactly the lock error. Any other answer is printed to stderr,
          // which also breaks the "^$" match.
          const auto result = call(name, args);
          if (result == std::unexpected(lock)) continue;
          std::fprintf(stderr, "%s: %s\n", name.c_str(),
                       result ? result->dump().c_str() : result.error().c_str());
          all = false;
        }
        stop_backend_on_close();  // ignored, no crash
        std::exit(all ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace wh
