/*
 * Tests the process helpers directly. spawn_process runs an argument vector with no shell, in a
 * chosen folder, with output sent to given descriptors. It reports start failures as the system
 * text with an os error number, and, when asked for a group, lets kill end the whole process
 * group. find_in_path is checked for which entries of a colon-separated list it accepts and in
 * what order.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include "supervision_support.hpp"

namespace wh {
namespace {
using test::TempDir;
using test::write_file;
using test::write_script;

// The script prints its folder, each argument in brackets and a line on stderr, then exits 3.
// Stdout and stderr share one descriptor, so both land in out.txt in order.
TEST(ChildProcess, RunsArgumentVectorInFolderWithOutputToFile) {
  TempDir temp;
  std::filesystem::create_directories(temp / "work");
  write_script(temp / "show",
               "#!/bin/sh\npwd\nfor a in \"$@\"; do echo \"[$a]\"; done\necho err >&2\nexit 3\n");
  UniqueFd out(::open((temp / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // Arguments with blanks and shell characters arrive unchanged: there is no shell between.
  auto child = spawn_process(ProcessSpec{
      temp / "show", {"a b", "$HOME", "'q'", ""}, temp / "work", out.get(), out.get(), false});
  ASSERT_TRUE(child) << child.error();
  // wait gives the child's exit status, 3 here, wrapped in an expected.
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(test::read_file(temp / "out.txt"),
            (temp / "work").string() + "\n[a b]\n[$HOME]\n['q']\n[]\nerr\n");
  // A reaped child is not asked again.
  EXPECT_EQ(child->try_wait().value(), std::optional<int>(3));
  // kill on a child that was already reaped still reports success.
  EXPECT_TRUE(child->kill());
}

// Each case fails before the program runs: a missing program, a missing working folder, and a file
// with execute permission but no interpreter line. The error text takes the form "message (os
// error N)".
TEST(ChildProcess, StartFailuresCarryTheSystemText) {
  TempDir temp;
  write_script(temp / "ok", "#!/bin/sh\n");
  write_file(temp / "plain", "no interpreter line\n");
  // The file is given execute permission so the failure comes from its format, not from access
  // rights.
  std::filesystem::permissions(temp / "plain", std::filesystem::perms::owner_all);
  struct Case {
    std::filesystem::path program, folder;
    const char* error;
  };
  const Case cases[] = {
      {temp / "missing", {}, "No such file or directory (os error 2)"},
      {temp / "ok", temp / "no-such-folder", "No such file or directory (os error 2)"},
      {temp / "plain", {}, "Exec format error (os error 8)"},
  };
  for (const auto& c : cases) {
    auto child = spawn_process(ProcessSpec{c.program, {}, c.folder, -1, -1, false});
    ASSERT_FALSE(child) << c.program;
    EXPECT_EQ(child.error(), c.error) << c.program;
  }
}

// become_subreaper makes the orphaned sleep come back to the test process, so reap_orphan can
// confirm that the group kill ended it too.
TEST(ChildProcess, KillEndsTheWholeGroup) {
  TempDir temp;
  test::become_subreaper();
  // The shell waits on a grandchild; killing only the shell would leave the sleep running.
  write_script(temp / "tree", "#!/bin/sh\nsleep 30 &\necho $! > \"$1\"\nwait\n");
  auto child =
      spawn_process(ProcessSpec{temp / "tree", {(temp / "pid").string()}, {}, -1, -1, true});
  ASSERT_TRUE(child) << child.error();
  std::string grandchild;
  // The pid file counts as written only once it ends in a newline, so a half-written number is
  // never parsed.
  ASSERT_TRUE(test::wait_until([&] {
    grandchild = test::read_file(temp / "pid");
    return !grandchild.empty() && grandchild.back() == '\n';
  }));
  // While the child still runs, try_wait gives an empty optional rather than an error.
  EXPECT_EQ(child->try_wait().value(), std::nullopt);
  ASSERT_TRUE(child->kill());
  // A child ended by a signal is reported as 128 plus the signal number, 137 for SIGKILL.
  EXPECT_EQ(child->wait().value(), 128 + SIGKILL);
  const pid_t sleeper = std::stoi(grandchild);
  // The sleep would run for 30 seconds, longer than reap_orphan's 5-second limit, so reaping it
  // shows it died with the group.
  EXPECT_TRUE(test::reap_orphan(sleeper));
}

// Folders and files without execute permission are passed over, and the first executable match in
// list order is returned. The two leading empty entries give no hit here.
TEST(FindInPath, FirstExecutableFileWins) {
  TempDir temp;
  std::filesystem::create_directories(temp / "dir" / "tool");  // a folder is no hit
  write_file(temp / "plain" / "tool", "");                     // nor a file without x
  write_script(temp / "one" / "tool", "#!/bin/sh\n");
  write_script(temp / "two" / "tool", "#!/bin/sh\n");
  const auto list = "::" + (temp / "dir").string() + ":" + (temp / "plain").string() + ":" +
                    (temp / "one").string() + ":" + (temp / "two").string();
  EXPECT_EQ(find_in_path("tool", list), temp / "one" / "tool");
  EXPECT_EQ(find_in_path("tool", (temp / "two").string()), temp / "two" / "tool");
  EXPECT_EQ(find_in_path("tool", (temp / "dir").string()), std::nullopt);
  // An empty list finds nothing.
  EXPECT_EQ(find_in_path("tool", ""), std::nullopt);
  EXPECT_EQ(find_in_path("other", list), std::nullopt);
}
}  // namespace
}  // namespace wh
