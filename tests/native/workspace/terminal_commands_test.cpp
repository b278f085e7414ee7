/*
 * Tests the terminal commands end to end. Each test calls them by name through the same command
 * table the bridge uses, starts a real shell in a pty, types into it and watches the
 * "terminal-output" events that a shared EventLog records. The fixture pins SHELL and clears ENV
 * so the shell behaves the same on every machine. Its TearDown always kills the terminal and then
 * waits for the thread count to fall back to what SetUp saw, so a leaked reader or input thread
 * fails the test that leaked it. The last test drives the slot functions directly to check how
 * unusable locks are reported.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/command_call.hpp"
#include "support/temp_dir.hpp"
#include "workspace/commands.hpp"
#include "workspace/terminal.hpp"
#include "workspace/terminal_support.hpp"

namespace wh {
namespace {
// A result as text, so that failures print: the JSON, or "error: " and the rejection.
std::string outcome(const CommandResult& result) {
  // A command that returns nothing yields JSON null, which dumps as "null"; that is the text most
  // tests compare against.
  return result ? result->dump() : "error: " + result.error();
}

// Calls the terminal commands as the bridge does, with one recording application handle.
class TerminalCommands : public ::testing::Test {
 protected:
  // The baseline includes gtest's own threads and any left from earlier tests, so later checks
  // count only what this test adds.
  void SetUp() override { threads_before_ = test::live_threads(); }
  void TearDown() override {
    // Kill also succeeds with no terminal, so every test can end this way whether or not it
    // started one.
    EXPECT_TRUE(call("terminal_kill"));
    // Every reader of this test has ended: no thread outlives the terminal it served.
    EXPECT_TRUE(test::eventually([&] { return test::live_threads() <= threads_before_; }));
  }

  CommandResult call(std::string_view name, const Json& args = Json::object()) {
    // The table is built once and shared by all tests, but each call wraps this test's log in a
    // fresh handle, so output always lands in the current test's log.
    static const auto commands = terminal_commands();
    return test::call_command(commands, name, args, test::EventLog::handle(log_));
  }
  // A null cwd means no folder was given; 24 by 80 is only the starting size.
  CommandResult start(const Json& cwd = nullptr) {
    return call("terminal_start", {{"rows", 24u}, {"cols", 80u}, {"cwd", cwd}});
  }
  void type(const std::string& text) {
    auto written = call("terminal_write", {{"data", text}});
    // An ASSERT inside a void helper returns only from this helper, so the test carries on after a
    // failed write with the failure recorded.
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, Json(nullptr));
  }
  // The shell's pid, asked of the shell itself.
  pid_t shell_pid() {
    const auto from = log_->size();
    // The typed line echoes back as pid:$$:, which number_after skips because no digits follow the
    // marker, so only the shell's expanded output yields a number.
    type("echo \"pid:$$:\"\n");
    EXPECT_TRUE(log_->wait_until([&](const std::vector<std::string>& events) {
      // joined is used because the predicate runs under the log's lock, and log_->text would try
      // to take that lock again.
      return test::number_after(test::EventLog::joined(events, from), "pid:") > 0;
    }));
    return static_cast<pid_t>(test::number_after(log_->text(from), "pid:"));
  }
  bool slot_empty() {
    // TERMINAL_STATE is the slot the commands share; a shell that has ended but was never closed
    // still counts as present.
    return *TERMINAL_STATE.with([](std::optional<TerminalState>& s) { return !s.has_value(); });
  }

  // A plain /bin/sh, with ENV unset so it reads no startup file, keeps the prompts and output
  // predictable; both are restored after TearDown, when the fixture's members are destroyed.
  test::ScopedEnv shell_{"SHELL", "/bin/sh"};
  test::ScopedEnv env_{"ENV", nullptr};
  std::shared_ptr<test::EventLog> log_ = test::EventLog::make();
  std::size_t threads_before_ = 0;
};
}  // namespace

TEST_F(TerminalCommands, WithNoTerminalEveryCommandSucceedsAndDoesNothing) {
  EXPECT_EQ(outcome(call("terminal_write", {{"data", "ls\n"}})), "null");
  EXPECT_EQ(outcome(call("terminal_write", {{"data", ""}})), "null");
  EXPECT_EQ(outcome(call("terminal_resize", {{"rows", 10u}, {"cols", 20u}})), "null");
  EXPECT_EQ(outcome(call("terminal_kill")), "null");
  // Closing with no terminal must also leave the slot empty and emit nothing.
  close_terminal_on_close();
  EXPECT_TRUE(slot_empty());
  EXPECT_EQ(log_->size(), 0u);
}

TEST_F(TerminalCommands, ShellRunsInTheFolderWithTermAndFollowsResize) {
  test::TempDir dir;
  ASSERT_EQ(outcome(start(dir.path().string())), "null");
  type("");  // writes nothing and succeeds
  // The pty turns each newline into "\r\n", which is why the expected text has "\r\n" after the
  // folder and after the TERM line.
  type("pwd; echo \"T=$TERM\"\n");
  EXPECT_TRUE(log_->wait_for_text(dir.path().string() + "\r\nT=xterm-256color\r\n"))
      << log_->text();
  ASSERT_EQ(outcome(call("terminal_resize", {{"rows", 33u}, {"cols", 101u}})), "null");
  // The prompt may come between the echo of the line and its output, so only the output counts.
  const auto from = log_->size();
  type("stty size\n");
  // stty size prints rows first and then columns, so "33 101" shows the resize reached the pty.
  EXPECT_TRUE(log_->wait_for_text("33 101\r\n", from)) << log_->text();
}

TEST_F(TerminalCommands, MissingFolderStartsInTheProfileFolderElseTheCurrentOne) {
  test::TempDir home;
  test::TempDir dir;
  struct Case {
    std::optional<std::string> cwd;
    std::optional<std::string> home;
    std::optional<std::string> expected;
  };
  const std::string file = (dir / "file.txt").string();
  test::write_file(file, "x");
  // Traced: an existing folder is used as given; a missing path, a plain file or an empty string
  // falls back to HOME; with HOME missing or unset the result is nullopt.
  const Case cases[] = {
      {dir.path().string(), home.path().string(), dir.path().string()},
      {std::nullopt, home.path().string(), home.path().string()},
      {(dir / "missing").string(), home.path().string(), home.path().string()},
      {file, home.path().string(), home.path().string()},
      {"", home.path().string(), home.path().string()},
      {std::nullopt, (home / "missing").string(), std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A null value unsets HOME, and each iteration's ScopedEnv restores it before the next case.
    test::ScopedEnv set_home("HOME", c.home ? c.home->c_str() : nullptr);
    EXPECT_EQ(terminal_working_folder(c.cwd), c.expected) << c.cwd.value_or("(none)");
  }
  // And the shell really starts there.
  test::ScopedEnv set_home("HOME", home.path().c_str());
  // The folder does not exist, so pwd must print HOME, which is set just above.
  ASSERT_EQ(outcome(start((dir / "missing").string())), "null");
  type("pwd\n");
  EXPECT_TRUE(log_->wait_for_text(home.path().string() + "\r\n")) << log_->text();
}

TEST_F(TerminalCommands, BurstArrivesAsSeveralEventsInOrder) {
  ASSERT_EQ(outcome(start()), "null");
  std::string expected;
  for (int i = 1; i <= 2300; ++i) expected += std::to_string(i) + "\r\n";  // 12,693 bytes
  ASSERT_GT(expected.size(), 10000u);
  const auto from = log_->size();
  type("seq 1 2300\n");
  ASSERT_TRUE(log_->wait_for_text(expected, from)) << log_->text(from).size();
  // The 12,693 bytes must arrive as at least three events; wait_for_text has already shown that
  // their concatenation is complete and in order.
  EXPECT_GE(log_->size() - from, 3u);
}

TEST_F(TerminalCommands, ALargePasteIsQueuedAndReachesTheShellWholeAndInOrder) {
  test::TempDir dir;
  ASSERT_EQ(outcome(start(dir.path().string())), "null");
  // 10 MiB, far more than a pty buffer can hold, so the writes must be queued rather than block
  // the caller.
  const std::size_t total = std::size_t{10} << 20;
  // Nobody reads for two seconds, then every byte is taken as it comes.
  type("stty raw -echo; echo R\"\"AW; sleep 2; head -c " + std::to_string(total) +
       " > pasted.bin; echo D\"\"ONE\n");
  ASSERT_TRUE(log_->wait_for_text("RAW"));
  // 4 MiB of 'a', one 'b' and the rest as 'c' add up to exactly total, so head -c reads the whole
  // paste.
  const std::string pieces[] = {std::string(std::size_t{4} << 20, 'a'), "b",
                                std::string(total - (std::size_t{4} << 20) - 1, 'c')};
  for (const auto& piece : pieces) type(piece);
  // Every call came back before the shell had read the paste.
  std::error_code no_file;
  // The error_code overload returns instead of throwing when head has not created the file yet.
  const auto size_now = std::filesystem::file_size(dir / "pasted.bin", no_file);
  EXPECT_TRUE(no_file || size_now < total / 2) << size_now;
  ASSERT_TRUE(log_->wait_for_text("DONE"));
  const auto pasted = test::read_file(dir / "pasted.bin");
  ASSERT_EQ(pasted.size(), total);
  // == is used rather than EXPECT_EQ so that a failure does not print 10 MiB.
  EXPECT_TRUE(pasted == pieces[0] + pieces[1] + pieces[2]);
}

TEST_F(TerminalCommands, ExitTypedEndsTheOutputOnceAndKillReapsTheShell) {
  ASSERT_EQ(outcome(start()), "null");
  const pid_t pid = shell_pid();
  ASSERT_GT(pid, 0);
  type("exit\n");
  // The end marker is an event with an empty payload, emitted after the shell's output stops.
  ASSERT_TRUE(log_->wait_until(
      [](const auto& events) { return !events.empty() && events.back().empty(); }));
  // The reader is done, and said so once; the ended shell (and its input thread) stays in the
  // slot until closed.
  EXPECT_TRUE(test::eventually([&] { return test::live_threads() <= threads_before_ + 1; }));
  EXPECT_EQ(log_->count_of(""), 1u);
  EXPECT_FALSE(slot_empty());
  EXPECT_TRUE(call("terminal_kill"));
  // Kill reaps the ended shell, so no zombie is left behind.
  EXPECT_TRUE(test::process_ended(pid));
  EXPECT_TRUE(slot_empty());
}

TEST_F(TerminalCommands, KillEndsTheShellAndItsJobsAndNothingMoreReachesThePage) {
  ASSERT_EQ(outcome(start()), "null");
  const pid_t pid = shell_pid();
  const auto from = log_->size();
  // The background sleep is a job that kill must also end; the endless loop keeps output flowing
  // at the moment of the kill.
  type("sleep 1000 & echo \"job:$!:\"; while :; do echo busy; done\n");
  ASSERT_TRUE(log_->wait_for_text("busy\r\nbusy\r\n", from));
  const auto job = static_cast<pid_t>(test::number_after(log_->text(from), "job:"));
  ASSERT_GT(job, 0);
  ASSERT_EQ(outcome(call("terminal_kill")), "null");
  // Counted after kill has returned; any event after this point is late output from the dead
  // terminal.
  const auto at_kill = log_->size();
  EXPECT_TRUE(test::process_ended(pid));
  EXPECT_TRUE(test::eventually([&] { return test::process_ended(job); }));
  EXPECT_TRUE(test::eventually([&] { return test::live_threads() <= threads_before_; }));
  // At most the chunk whose emit had already begun; never the end marker.
  EXPECT_LE(log_->size(), at_kill + 1);
  EXPECT_EQ(log_->count_of(""), 0u);
}

TEST_F(TerminalCommands, SecondStartClosesTheFirstWhoseOutputNeverFollows) {
  ASSERT_EQ(outcome(start()), "null");
  const pid_t first = shell_pid();
  type("while :; do echo first; done\n");
  ASSERT_TRUE(log_->wait_for_text("first\r\nfirst\r\n"));
  // The second start comes while the first shell is still flooding output.
  ASSERT_EQ(outcome(start()), "null");
  const auto at_restart = log_->size();
  // The first shell has already gone by the time start returns.
  EXPECT_TRUE(test::process_ended(first));
  const pid_t second = shell_pid();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  // Once only the new reader and input threads are left, nothing of the old terminal has
  // followed.
  EXPECT_TRUE(test::eventually([&] { return test::live_threads() <= threads_before_ + 2; }));
  // One event is skipped, since a chunk whose emit began before the restart may still land.
  const auto after = log_->text(at_restart + 1);
  EXPECT_EQ(after.find("first\r\n"), std::string::npos) << after;
  EXPECT_EQ(log_->count_of(""), 0u);
}

TEST_F(TerminalCommands, FailedStartClosesThePreviousTerminalAndLeavesNone) {
  ASSERT_EQ(outcome(start()), "null");
  const pid_t first = shell_pid();
  test::ScopedEnv broken("SHELL", "/no/such/shell");
  // The rejection is the same fixed prefix followed by the system's text for the missing program.
  EXPECT_EQ(outcome(start()),
            "error: 启动 PowerShell 失败: No such file or directory (os error 2)");
  // The previous terminal is closed even though the new one never started.
  EXPECT_TRUE(test::process_ended(first));
  EXPECT_TRUE(slot_empty());
}

TEST_F(TerminalCommands, AThousandStartsAndKillsLeaveNoProcessThreadOrDescriptor) {
  const auto descriptors_before = test::open_descriptors();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(outcome(start()), "null") << i;
    ASSERT_EQ(outcome(call("terminal_kill")), "null") << i;
  }
  int status = 0;
  // waitpid(-1) failing with ECHILD means this process has no children at all, running or zombie.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // no child left, reaped or not
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(test::eventually([&] { return test::live_threads() <= threads_before_; }));
  EXPECT_TRUE(test::eventually([&] { return test::open_descriptors() <= descriptors_before; }))
      << test::open_descriptors() << " open, " << descriptors_before << " before";
}

TEST(TerminalLocks, UnusableLocksFailWithTheLockText) {
  const std::string lock_text = "锁错误: poisoned lock: another task failed inside";
  // The handle drops every event, since only results are checked here.
  AppHandle app{[](const std::string&, const Json&, const EventWithdrawn&) {}};
  test::ScopedEnv shell("SHELL", "/bin/sh");

  // The input queue's own lock: only terminal_write (and its thread) use it.
  TerminalSlot slot;
  ASSERT_TRUE(terminal_start(slot, app, 24, 80, std::nullopt));
  (void)slot.with([](std::optional<TerminalState>& s) {
    try {
      (void)s->input->queue().with(
          [](TerminalInputQueue&) -> int { throw std::runtime_error("inside"); });
    } catch (const std::runtime_error&) {
    }
  });
  const std::expected<void, std::string> refused = std::unexpected(lock_text);
  EXPECT_EQ(terminal_write(slot, "x"), refused);
  // Resize does not touch the input queue's lock, so it still works.
  EXPECT_TRUE(terminal_resize(slot, 10, 10));

  // The slot itself: every operation, and the close stays undone.
  try {
    (void)slot.with(
        [](std::optional<TerminalState>&) -> int { throw std::runtime_error("inside"); });
  } catch (const std::runtime_error&) {
  }
  // Once the slot's own lock is unusable, every operation, start included, fails with the same
  // text.
  EXPECT_EQ(terminal_start(slot, app, 24, 80, std::nullopt), refused);
  EXPECT_EQ(terminal_write(slot, "x"), refused);
  EXPECT_EQ(terminal_resize(slot, 10, 10), refused);
  EXPECT_EQ(terminal_kill(slot), refused);
}
}  // namespace wh
