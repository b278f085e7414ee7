/*
 * Tests start_backend_in, backend_status, stop_backend and stop_backend_on_close around the one
 * child stored in BACKEND_PROCESS. A live stored child is reused without probing the port. An
 * ended one is dropped, and the command on the search path is started with "serve <port>" in a
 * working folder chosen from the workspace, the profile folder or the current folder, with its
 * output in server.log beside the executable. Failures to find the CLI, create the log or spawn
 * come back as error text and store nothing.
 */
#include <gtest/gtest.h>

#include "backend/port_check.hpp"
#include "supervision_support.hpp"

namespace wh {
namespace {
using test::FakeBackend;
using test::read_file;
using test::write_file;
using test::write_script;
using Messages = std::vector<std::string>;

// A stand-in back end that reports where and how it was started, on stdout and stderr.
constexpr const char* kEchoScript =
    "#!/bin/sh\necho \"cwd=$(pwd)\"\nfor a in \"$@\"; do echo \"arg=$a\"; done\necho "
    "stderr-line >&2\n";

// Lets the stored child finish on its own; backend_status then forgets it.
bool wait_for_exit() {
  // Polls until backend_status reports false, which after a start means the stored child has ended
  // and been forgotten.
  return test::wait_until(
      [] { return backend_status() == std::expected<bool, std::string>(false); });
}

class StartBackend : public test::SupervisionTest {};

TEST_F(StartBackend, ReusesLiveStoredChildWithoutTouchingThePort) {
  auto sleeper = spawn_process(ProcessSpec{"/bin/sleep", {"30"}, {}, -1, -1, true});
  ASSERT_TRUE(sleeper);
  const auto pid = sleeper->id();
  // The sleeper is moved into the stored slot directly, so start_backend_in finds a live stored
  // child.
  ASSERT_TRUE(BACKEND_PROCESS.with([&](auto& slot) { slot = std::move(*sleeper); }));
  // A silent listener would cost two seconds and end in the busy error if it were probed.
  FakeBackend silent("silent");
  ASSERT_NE(silent.port(), 0);

  // The stored child's PID comes back at once; probing the silent listener would have turned this
  // into the busy error.
  EXPECT_EQ(start_backend_in(env_, "", silent.port()), pid);
  EXPECT_EQ(log_.messages(),
            Messages{"[wrenhaven] Backend already running, reusing PID " + std::to_string(pid)});
  EXPECT_FALSE(std::filesystem::exists(server_log()));
  EXPECT_EQ(backend_status(), true);
}

TEST_F(StartBackend, EndedStoredChildIsForgottenAndANewOneStarts) {
  auto ended = spawn_process(ProcessSpec{"/bin/true", {}, {}, -1, -1, true});
  ASSERT_TRUE(ended);
  const auto old_pid = ended->id();
  // Ended but not yet reaped, as a back end that quit on its own.
  ASSERT_TRUE(test::wait_until([&] {
    // A "Z" state after the command name in /proc/<pid>/stat marks a zombie: the process has
    // exited but was not reaped.
    return read_file("/proc/" + std::to_string(old_pid) + "/stat").find(") Z ") !=
           std::string::npos;
  }));
  ASSERT_TRUE(BACKEND_PROCESS.with([&](auto& slot) { slot = std::move(*ended); }));
  write_script(temp_ / "path" / "wrenhaven", kEchoScript);
  const auto port = test::free_port();

  // The stored child has ended, so it is dropped and the script on the search path is started on
  // the free port.
  auto pid = start_backend_in(env_, "", port);
  ASSERT_TRUE(pid) << pid.error();
  EXPECT_NE(*pid, old_pid);
  const auto script = (temp_ / "path" / "wrenhaven").string();
  // The log names the command found, then the full command line, then the new PID, in that order
  // and with no line about the old child.
  EXPECT_EQ(log_.messages(),
            (Messages{"[wrenhaven] Found wrenhaven command: " + script,
                      "[wrenhaven] Starting: " + script + " serve " + std::to_string(port),
                      "[wrenhaven] Backend started, PID=" + std::to_string(*pid)}));
}

TEST_F(StartBackend, LaunchesInItsWorkingFolderWithOutputInServerLog) {
  write_script(temp_ / "path" / "wrenhaven", kEchoScript);
  std::filesystem::create_directories(temp_ / "workspace");
  const auto here = std::filesystem::current_path().string();
  struct Case {
    std::string workspace;
    std::optional<std::string> profile;
    std::string folder;
  };
  // The working folder is the workspace when one is given, else the profile folder, else the
  // current folder of the test process.
  const Case cases[] = {
      {(temp_ / "workspace").string(), (temp_ / "home").string(), (temp_ / "workspace").string()},
      {"", (temp_ / "home").string(), (temp_ / "home").string()},
      {"", std::nullopt, here},  // "." is the shell's own folder
  };
  for (const auto& c : cases) {
    // The old text must be gone after each run, which shows server.log is truncated on each start.
    write_file(server_log(), "old run\n");
    env_.profile_folder = c.profile;
    const auto port = test::free_port();
    auto pid = start_backend_in(env_, c.workspace, port);
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_GT(*pid, 0u);
    // Waiting for the child to exit makes sure all its output is in the log before it is read.
    ASSERT_TRUE(wait_for_exit());
    // After the child ended the answer stays false; nothing is stored any more.
    EXPECT_EQ(backend_status(), false);
    const auto expected =
        "cwd=" + c.folder + "\narg=serve\narg=" + std::to_string(port) + "\nstderr-line\n";
    EXPECT_EQ(read_file(server_log()), expected) << c.folder;
    // read_cli_log_in is expected to give the same text without its final newline.
    EXPECT_EQ(read_cli_log_in(env_.exe_path), expected.substr(0, expected.size() - 1));
  }
}

// There is no command on the search path, no profile folder and no JAR in the current folder, so
// start fails. server.log was truncated before the search, so it exists and is empty.
TEST_F(StartBackend, MissingCliIsAnErrorAfterServerLogWasEmptied) {
  write_file(server_log(), "old run\n");
  env_.profile_folder = std::nullopt;
  // The shell's own folder holds no wrenhaven-cli.jar.
  ASSERT_FALSE(std::filesystem::exists("wrenhaven-cli.jar"));
  const std::string message = "未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI";
  EXPECT_EQ(start_backend_in(env_, "", test::free_port()), std::unexpected(message));
  EXPECT_EQ(log_.messages(), (Messages{"[wrenhaven] No wrenhaven command or JAR found",
                                       "[wrenhaven] ERROR: " + message}));
  EXPECT_TRUE(std::filesystem::exists(server_log()));
  EXPECT_EQ(read_file(server_log()), "");
  EXPECT_EQ(backend_status(), false);
}

// Three failure points are covered: spawning in a missing working folder, creating the log file
// under a missing folder, and an executable path with no parent folder. Only the spawn failure
// ends with the ERROR line.
TEST_F(StartBackend, StartFailuresAreReportedAndStoreNothing) {
  write_script(temp_ / "path" / "wrenhaven", kEchoScript);
  const auto spawn_text = "启动后端进程失败: No such file or directory (os error 2)";
  struct Case {
    const char* what;
    std::string workspace;
    std::filesystem::path exe;
    std::string error;
    bool logged;
  };
  const Case cases[] = {
      {"missing working folder", (temp_ / "nowhere").string(), env_.exe_path.value(), spawn_text,
       true},
      {"log folder missing", "", temp_ / "gone" / "wrenhaven-desktop",
       "创建日志文件失败: No such file or directory (os error 2)", false},
      {"executable without a folder", "", "wrenhaven-desktop", "无法获取应用目录", false},
  };
  for (const auto& c : cases) {
    env_.exe_path = c.exe;
    const auto before = log_.messages().size();
    EXPECT_EQ(start_backend_in(env_, c.workspace, test::free_port()), std::unexpected(c.error))
        << c.what;
    const auto after = log_.messages();
    // Every case adds at least one log line, even when the last one is not the ERROR line.
    ASSERT_GT(after.size(), before) << c.what;
    EXPECT_EQ(after.back() == "[wrenhaven] ERROR: " + c.error, c.logged) << c.what;
    EXPECT_EQ(backend_status(), false) << c.what;
  }
}

// When the executable path is itself an error, server.log goes into .wrenhaven under the
// workspace, which the test creates beforehand.
TEST_F(StartBackend, WithoutExecutablePathTheLogGoesUnderTheWorkingFolder) {
  write_script(temp_ / "path" / "wrenhaven", kEchoScript);
  std::filesystem::create_directories(temp_ / "workspace" / ".wrenhaven");
  env_.exe_path = std::unexpected(std::string("No such file or directory (os error 2)"));
  ASSERT_TRUE(start_backend_in(env_, (temp_ / "workspace").string(), test::free_port()));
  ASSERT_TRUE(wait_for_exit());
  EXPECT_NE(read_file(temp_ / "workspace" / ".wrenhaven" / "server.log").find("arg=serve"),
            std::string::npos);
}

TEST_F(StartBackend, StoppingEndsTheServerAScriptStarted) {
  test::become_subreaper();
  // The script stays in front and runs the server as its own child.
  write_script(temp_ / "path" / "wrenhaven", "#!/bin/sh\n\"" + test::node_program() + "\" \"" +
                                                 test::fake_backend_script() +
                                                 "\" \"$@\"\necho server-ended\n");
  const auto port = test::free_port();
  auto pid = start_backend_in(env_, "", port);
  ASSERT_TRUE(pid) << pid.error();
  // The port counts as ours only once the node server answers the probe; if it never does, the
  // server log is shown.
  ASSERT_TRUE(test::wait_until([&] { return check_port(port) == PortState::OurBackend; }))
      << read_file(server_log());
  const auto server_text = read_file(server_log());
  // The server's only output is its listening line.
  ASSERT_EQ(server_text, "listening " + std::to_string(port) + "\n");

  EXPECT_EQ(start_backend_in(env_, "", port), *pid);  // reused, not started twice
  // stop_backend ends the script's whole group, which takes in the node server the script runs as
  // its own child.
  EXPECT_TRUE(stop_backend());
  EXPECT_EQ(log_.messages().back(), "[wrenhaven] Backend process stopped");
  EXPECT_EQ(backend_status(), false);
  // The server was killed with the script and its port is free again.
  EXPECT_TRUE(test::wait_until([] { return ::waitpid(-1, nullptr, WNOHANG) < 0; }));
  EXPECT_EQ(check_port(port), PortState::Free);
  EXPECT_EQ(read_file(server_log()), server_text);  // the script never went on
}

// stop_backend_on_close kills and reaps the stored child without writing a log line, and a second
// call with nothing stored does nothing.
TEST_F(StartBackend, WindowCloseKillsAndReapsWithoutLogLine) {
  auto sleeper = spawn_process(ProcessSpec{"/bin/sleep", {"30"}, {}, -1, -1, true});
  ASSERT_TRUE(sleeper);
  const auto pid = static_cast<pid_t>(sleeper->id());
  ASSERT_TRUE(BACKEND_PROCESS.with([&](auto& slot) { slot = std::move(*sleeper); }));
  stop_backend_on_close();
  EXPECT_EQ(log_.messages(), Messages{});
  EXPECT_EQ(backend_status(), false);
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));  // reaped
  stop_backend_on_close();  // a second close finds nothing
}

}  // namespace
}  // namespace wh
