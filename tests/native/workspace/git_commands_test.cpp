/*
 * Tests the thirteen git commands as they are registered: their names and order, the JSON shape of
 * their answers, their argument checks and the flags that tell the bridge how to run them. The
 * last test stages files from many threads while status is read in a loop, and expects no call to
 * fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "support/command_call.hpp"
#include "workspace/commands.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
CommandResult call(std::string_view name, const Json& args) {
  // The table is a function-local static, so it is built once in a thread-safe way and shared by
  // the threads below.
  static const auto commands = git_commands();
  return test::call_command(commands, name, args);
}

TEST(GitCommands, AllThirteenAreRegistered) {
  std::vector<std::string> names;
  for (const auto& entry : git_commands()) names.push_back(entry.name);
  const std::vector<std::string> expected = {
      "git_status",    "git_add",       "git_reset",    "git_discard",  "git_commit",
      "git_push",      "git_pull",      "git_log",      "git_branches", "git_checkout",
      "git_diff_file", "git_show_head", "git_diff_text"};
  EXPECT_EQ(names, expected);
}

TEST(GitCommands, ResultsInTheirJsonForm) {
  test::GitRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  repo.write("a.txt", "b\n");
  const Json cwd = {{"cwd", repo.path()}};

  auto status = call("git_status", cwd);
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(
      status->dump(),
      R"({"branch":"main","ahead":0,"behind":0,"files":[{"path":"a.txt","status":"modified","staged":false}]})");

  auto log = call("git_log", {{"cwd", repo.path()}, {"count", 5u}});
  ASSERT_TRUE(log.has_value()) << log.error();
  ASSERT_EQ(log->size(), 1u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : (*log)[0].items()) keys.push_back(key);
  // The field order is part of the answer and is checked as a list.
  EXPECT_EQ(keys, (std::vector<std::string>{"hash", "short_hash", "author", "date", "message"}));

  auto lines = call("git_diff_file", {{"cwd", repo.path()}, {"filePath", "a.txt"}});
  EXPECT_EQ(lines->dump(), R"([{"line":1,"type":"deleted"},{"line":1,"type":"added"}])");

  EXPECT_EQ(call("git_add", {{"cwd", repo.path()}, {"paths", {"a.txt"}}})->dump(), "null");
  EXPECT_EQ(call("git_branches", cwd)->dump(), R"(["main"])");
  // A negative count is refused.
  EXPECT_FALSE(call("git_log", {{"cwd", repo.path()}, {"count", -1}}).has_value());
}
TEST(GitCommands, AnsweredOffTheLoopWithWritesOneAtATime) {
  for (const auto& entry : git_commands()) {
    // Every command runs off the loop and has a text writer. Only push and pull wait on the
    // network.
    EXPECT_TRUE(entry.off_loop && entry.json_text) << entry.name;
    EXPECT_EQ(entry.waits_on_network, entry.name == "git_push" || entry.name == "git_pull")
        << entry.name;
  }

  // Stages from many threads at once, as the workers may run them, while the status is read
  // over and over: none fails on the index lock.
  test::GitRepo repo;
  repo.write("base.txt", "a\n");
  repo.commit_all("first");
  std::atomic<bool> staging = true;
  auto reading = std::async(std::launch::async, [&] {
    int reads = 0;
    // The reader keeps going while staging runs and reads at least five times in all.
    for (; staging || reads < 5; ++reads) EXPECT_TRUE(call("git_status", {{"cwd", repo.path()}}));
    return reads;
  });
  std::vector<std::future<std::string>> staged;
  for (int i = 0; i < 12; ++i) {
    const auto name = "f" + std::to_string(i) + ".txt";
    repo.write(name, "x\n");
    // name is captured by value because it changes each round; repo is captured by reference and
    // outlives every future, since all of them are collected below.
    staged.push_back(std::async(std::launch::async, [&, name] {
      auto answer = call("git_add", {{"cwd", repo.path()}, {"paths", {name}}});
      return answer ? std::string() : answer.error();
    }));
  }
  for (auto& one : staged) EXPECT_EQ(one.get(), "");
  staging = false;
  reading.get();
  const auto names = repo.git({"diff", "--cached", "--name-only"});
  // Twelve lines means every file was staged, with none lost to the index lock.
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 12);
}
}  // namespace
}  // namespace wh
