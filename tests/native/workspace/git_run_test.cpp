#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/run_capture.hpp"
#include "workspace/git_run.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;

TEST(RunCapture, CollectsBothFullOutputsWithEmptyInput) {
  test::TempDir dir;
  // Both outputs far beyond a pipe's buffer, the larger one on standard error written first:
  // reading only one pipe at a time would hang.
  auto run = run_capture("sh",
                         {"-c",
                          "head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 2000000 /dev/zero | "
                          "tr '\\0' o; read line; echo \" $? $(pwd)\""},
                         dir.path().string());
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_TRUE(run->success);
  EXPECT_EQ(run->err.size(), 3000000u);
  EXPECT_EQ(run->out.substr(0, 2000000), std::string(2000000, 'o'));
  // `read` saw the end of input at once, and the child ran in the given folder.
  EXPECT_EQ(run->out.substr(2000000), " 1 " + dir.path().string() + "\n");
}

TEST(RunCapture, ReportsExitCodesAndStartFailures) {
  test::TempDir dir;
  auto failed = run_capture("sh", {"-c", "exit 3"}, dir.path().string());
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->success);
  EXPECT_EQ(failed->exit_code, 3);

  auto killed = run_capture("sh", {"-c", "kill -9 $$"}, dir.path().string());
  ASSERT_TRUE(killed.has_value());
  EXPECT_FALSE(killed->success);

  auto missing = run_capture("no-such-program-wh", {}, dir.path().string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(RunCapture, AWatchEndsOnlyASilentRunAndThenItsWholeGroup) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  test::TempDir dir;
  const auto folder = dir.path().string();
  const RunWatch watch{1000ms, {}};

  // Talks now and then for longer than the bound allows silence: never cut.
  auto talking = run_capture("sh", {"-c", "for i in 1 2 3 4 5 6; do echo $i; sleep 0.3; done"},
                             folder, {}, watch);
  ASSERT_TRUE(talking.has_value());
  EXPECT_TRUE(talking->success);
  EXPECT_EQ(talking->end, RunEnd::exited);
  EXPECT_EQ(talking->out, "1\n2\n3\n4\n5\n6\n");

  // Done at once, although a helper it left behind still holds standard error.
  auto started = Clock::now();
  auto left = run_capture("sh", {"-c", "sleep 5 >&2 & echo done"}, folder, {}, watch);
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(left->success);
  EXPECT_EQ(left->out, "done\n");
  EXPECT_LT(Clock::now() - started, 900ms);

  // Silent, with a helper of its own: both are ended.
  started = Clock::now();
  auto silent = run_capture("sh", {"-c", "sleep 30 & echo $!; sleep 30"}, folder, {}, watch);
  ASSERT_TRUE(silent.has_value());
  EXPECT_EQ(silent->end, RunEnd::silent);
  EXPECT_FALSE(silent->success);
  EXPECT_LT(Clock::now() - started, 10s);
  // Gone, or ended and waiting only for whoever took it over to reap it.
  const auto helper = "/proc/" + std::to_string(std::stoi(silent->out)) + "/stat";
  auto ended = [&] {
    const auto stat = test::read_file(helper);
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
  };
  for (int i = 0; i < 100 && !ended(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(ended());
}

TEST(RunGit, ReturnsOutputUntrimmedAndBothErrorForms) {
  GitRepo repo;
  auto version = run_git({"--version"}, repo.path());
  ASSERT_TRUE(version.has_value());
  EXPECT_TRUE(version->starts_with("git version "));
  EXPECT_TRUE(version->ends_with("\n"));

  auto no_folder = run_git({"status"}, (repo / "missing").string());
  EXPECT_EQ(no_folder.error(), "执行 git 命令失败: No such file or directory (os error 2)");

  auto bad = run_git({"rev-parse", "--verify", "no-such-ref"}, repo.path());
  EXPECT_EQ(bad.error(),
            "git rev-parse --verify no-such-ref 失败: fatal: Needed a single revision");
}

TEST(RunGit, DecodesInvalidUtf8Lossily) {
  GitRepo repo;
  repo.write("bytes.txt",
             "a\xff"
             "b\n");
  repo.commit_all("bytes");
  auto shown = run_git({"show", "HEAD:bytes.txt"}, repo.path());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown,
            "a\xEF\xBF\xBD"
            "b\n");
}
}  // namespace
}  // namespace wh
