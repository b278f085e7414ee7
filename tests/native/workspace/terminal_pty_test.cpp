/*
 * Tests the pty layer beneath the terminal: open_pty, spawn_in_pty, the master's reader and
 * writer, the child's wait and hang-up, and the choice of login shell. start opens a pair, spawns
 * the command on the slave, then drops the parent's copy of the slave so that only the child holds
 * it and the reader sees the end of output when the child goes. read_to_end drains a reader until
 * it reports End or Stopped. The tests check what a program sees inside the pty, the system text
 * on failed starts, waking a blocked reader, and reaping even a shell that ignores the hang-up.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/pty.hpp"
#include "support/temp_dir.hpp"
#include "workspace/terminal_support.hpp"

namespace wh {
namespace {
// Everything a reader yields until the output ends, and how it ended.
std::pair<std::string, PtyReadStatus> read_to_end(PtyReader& reader) {
  std::string out;
  std::array<char, 4096> buffer;
  for (;;) {
    const auto got = reader.read(buffer.data(), buffer.size());
    // Any status other than Data ends the loop; the text read so far is returned with it.
    if (got.status != PtyReadStatus::Data) return {out, got.status};
    out.append(buffer.data(), got.size);
  }
}

struct Started {
  PtyMaster master;
  PtyReader reader;
  PtyChild child;
};

// The value, or a failed test.
template <typename T>
T must(std::expected<T, std::string> result) {
  // Throwing lets gtest record the test as failed instead of continuing with no value.
  if (!result) throw std::runtime_error(result.error());
  return std::move(*result);
}

Started start(const PtyCommand& command, std::uint16_t rows = 24, std::uint16_t cols = 80) {
  auto pair = must(open_pty(rows, cols));
  auto child = must(spawn_in_pty(pair.slave, command));
  // Without this, the parent's open slave would keep the pty alive after the child exits, and the
  // reader would never see End.
  pair.slave = PtySlave();
  auto reader = must(pair.master.try_clone_reader());
  return {std::move(pair.master), std::move(reader), std::move(child)};
}
}  // namespace

TEST(TerminalPty, ProgramRunsAsSessionLeaderOnThePtyWithItsFolderSizeAndEnvironment) {
  test::TempDir dir;
  // Field 6 of /proc/PID/stat is the session id, so session equal to pid means session leader;
  // opening /dev/tty succeeds only with a controlling terminal.
  const std::string script =
      "echo \"term=$TERM\"; pwd; echo \"session=$(cut -d' ' -f6 /proc/$$/stat) pid=$$\";"
      "[ -t 0 ] && [ -t 1 ] && : </dev/tty && echo ctty-ok; stty size";
  auto run =
      start({"sh", {"-c", script}, dir.path().string(), {{"TERM", "xterm-256color"}}}, 33, 101);
  const auto [out, end] = read_to_end(run.reader);
  EXPECT_EQ(end, PtyReadStatus::End);  // EIO once the program has gone
  EXPECT_NE(out.find("term=xterm-256color\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(dir.path().string() + "\r\n"), std::string::npos) << out;
  const auto pid = run.child.pid();
  EXPECT_NE(out.find("session=" + std::to_string(pid) + " pid=" + std::to_string(pid)),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ctty-ok"), std::string::npos) << out;
  EXPECT_NE(out.find("33 101"), std::string::npos) << out;
  EXPECT_EQ(run.child.wait(), 0);
}

TEST(TerminalPty, StartFailuresCarryTheSystemText) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "locked");
  // With no permissions, only a non-root user is refused entry; that case is checked below.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
  struct Case {
    PtyCommand command;
    std::string error;
  };
  const Case cases[] = {
      {{"wh-no-such-program", {}, std::nullopt, {}}, "No such file or directory (os error 2)"},
      {{"/no/such/shell", {}, std::nullopt, {}}, "No such file or directory (os error 2)"},
      {{"sh", {}, (dir / "missing").string(), {}}, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    auto pair = open_pty(24, 80);
    ASSERT_TRUE(pair);
    auto child = spawn_in_pty(pair->slave, c.command);
    ASSERT_FALSE(child) << c.command.program;
    EXPECT_EQ(child.error(), c.error);
  }
  if (::geteuid() != 0) {  // root enters any folder
    auto pair = open_pty(24, 80);
    auto child = spawn_in_pty(pair->slave, {"sh", {}, (dir / "locked").string(), {}});
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error(), "Permission denied (os error 13)");
  }
}

TEST(TerminalPty, WriterIsTakenOnceAndReachesTheProgram) {
  auto run = start({"sh", {"-c", "read line; echo \"got:$line\""}, std::nullopt, {}});
  auto writer = run.master.take_writer();
  ASSERT_TRUE(writer);
  // The writer can be taken only once; the second attempt fails with a fixed text.
  auto again = run.master.take_writer();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "the writer has already been taken");
  ASSERT_TRUE(writer->write_all("中文 ok\n"));
  ASSERT_TRUE(writer->flush());
  const auto [out, end] = read_to_end(run.reader);
  EXPECT_NE(out.find("got:中文 ok"), std::string::npos) << out;
  EXPECT_EQ(run.child.wait(), 0);
}

TEST(TerminalPty, StopWakesABlockedReader) {
  // Both stopping and simply destroying the stop must wake the reader.
  for (const bool drop : {false, true}) {
    auto run = start({"sh", {"-c", "sleep 1000"}, std::nullopt, {}});
    auto stop = run.reader.take_stop();
    PtyReadStatus seen = PtyReadStatus::Data;
    // sleep prints nothing, so this read blocks until the stop wakes it.
    std::thread reading([&] { seen = read_to_end(run.reader).second; });
    if (drop) {
      stop = PtyReadStop();
    } else {
      stop.stop();
    }
    reading.join();
    EXPECT_EQ(seen, PtyReadStatus::Stopped);
  }
}

TEST(TerminalPty, ReleaseHangsUpTheSessionAndReapsEvenWhenTheHangUpIsIgnored) {
  struct Case {
    const char* script;
  };
  // A plain shell with a job of its own, and one that ignores the hang-up.
  const Case cases[] = {
      {"sleep 1000 & echo \"job=$!:\"; wait"},
      {"trap '' HUP; sleep 1000 & echo \"job=$!:\"; while :; do wait; done"},
  };
  for (const auto& c : cases) {
    auto run = start({"sh", {"-c", c.script}, std::nullopt, {}});
    std::string out;
    std::array<char, 256> buffer;
    // Reads until the job's pid has been printed, so the job surely exists before the hang-up.
    while (test::number_after(out, "job=") < 0) {
      const auto got = run.reader.read(buffer.data(), buffer.size());
      ASSERT_EQ(got.status, PtyReadStatus::Data) << out;
      out.append(buffer.data(), got.size);
    }
    const auto shell = run.child.pid();
    const auto job = static_cast<pid_t>(test::number_after(out, "job="));
    // After reaping, the child reports pid -1.
    run.child.hang_up_and_reap();
    EXPECT_EQ(run.child.pid(), -1);
    EXPECT_TRUE(test::process_ended(shell)) << c.script;
    // The job's end is only eventual; it is not reaped by the child object.
    EXPECT_TRUE(test::eventually([&] { return test::process_ended(job); })) << c.script;
  }
}

TEST(TerminalPty, LoginShellIsShellElseBinSh) {
  struct Case {
    const char* value;
    const char* program;
  };
  // An unset or empty SHELL falls back to /bin/sh; any other value is used as given.
  const Case cases[] = {{nullptr, "/bin/sh"}, {"", "/bin/sh"}, {"/bin/bash", "/bin/bash"}};
  for (const auto& c : cases) {
    test::ScopedEnv shell("SHELL", c.value);
    EXPECT_EQ(login_shell_program(), c.program);
  }
}
}  // namespace wh
