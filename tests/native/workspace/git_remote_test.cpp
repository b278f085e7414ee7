// Push and pull against a remote that accepts the connection and then never says a word.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "support/loopback.hpp"
#include "workspace/git_changes.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using namespace std::chrono_literals;
using test::GitRepo;

// An HTTP remote that takes every connection and reads but never answers.
class SilentRemote {
 public:
  std::string url() const { return listener_.http_url("/repo.git"); }

  // Whether every connection taken has been closed by the other side within `wait`: nobody is
  // left holding one, git's helpers included.
  bool all_closed_by_peer(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    std::lock_guard lock(mutex_);
    if (clients_.empty()) return false;
    for (const auto& client : clients_) {
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd fd{client.get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const auto n = ::read(client.get(), buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno == ECONNRESET)) break;
        if (n < 0) return false;
      }
    }
    return true;
  }
  bool wait_for_client(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex_);
        if (!clients_.empty()) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Ends every connection, so that a git still waiting gives up.
  void hang_up() {
    std::lock_guard lock(mutex_);
    clients_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<UniqueFd> clients_;
  // Last: it starts taking connections after the list is there and stops before it goes.
  test::LoopbackListener listener_{[this](UniqueFd client) {
    std::lock_guard lock(mutex_);
    clients_.push_back(std::move(client));
  }};
};

struct ShortSilence {
  ShortSilence() { ::setenv("WRENHAVEN_GIT_SILENCE_SECONDS", "2", 1); }
  ~ShortSilence() { ::unsetenv("WRENHAVEN_GIT_SILENCE_SECONDS"); }
};

void with_remote(GitRepo& repo, const std::string& url) {
  repo.write("a.txt", "a\n");
  repo.commit_all("base");
  repo.git({"remote", "add", "origin", url});
  repo.git({"config", "push.default", "current"});
  repo.git({"config", "branch.main.remote", "origin"});
  repo.git({"config", "branch.main.merge", "refs/heads/main"});
}

// The answer of `run`, or an error when it has not come within `wait`; then the remote hangs
// up so that the run ends and the test does not hang with it.
std::expected<void, std::string> within(
    std::chrono::seconds wait, SilentRemote& remote,
    const std::function<std::expected<void, std::string>()>& run) {
  auto answer = std::async(std::launch::async, run);
  if (answer.wait_for(wait) == std::future_status::ready) return answer.get();
  remote.hang_up();
  answer.wait();
  return std::unexpected("no answer within " + std::to_string(wait.count()) + " s");
}

TEST(GitRemote, ASilentRemoteEndsPushAndPullAfterTheBoundWithEveryHelper) {
  const ShortSilence bound;
  struct Case {
    const char* name;
    std::expected<void, std::string> (*run)(const std::string&);
  };
  const Case cases[] = {
      {"push", [](const std::string& cwd) { return git_push(cwd); }},
      {"pull", [](const std::string& cwd) { return git_pull(cwd); }},
  };
  for (const auto& c : cases) {
    SilentRemote remote;
    GitRepo repo;
    with_remote(repo, remote.url());
    const auto started = std::chrono::steady_clock::now();
    auto done = within(30s, remote, [&] { return c.run(repo.path()); });
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(done.has_value()) << c.name;
    EXPECT_EQ(done.error(), "git " + std::string(c.name) + " 失败: 远程仓库 2 秒没有响应，已中止");
    EXPECT_GE(took, 2s) << c.name;
    // git's http helper held the connection: it has gone with git.
    EXPECT_TRUE(remote.all_closed_by_peer(3s)) << c.name;
  }
}

TEST(GitRemote, AStopEndsAPushAtOnce) {
  SilentRemote remote;
  GitRepo repo;
  with_remote(repo, remote.url());
  std::stop_source stop;
  auto pushing =
      std::async(std::launch::async, [&] { return git_push(repo.path(), stop.get_token()); });
  ASSERT_TRUE(remote.wait_for_client(10s));
  stop.request_stop();
  ASSERT_EQ(pushing.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(pushing.get().error(), "git push 失败: 已取消");
  EXPECT_TRUE(remote.all_closed_by_peer(3s));
}
}  // namespace
}  // namespace wh
