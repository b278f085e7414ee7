/*
 * Checks that push and pull never stop to ask for credentials. FakeSsh, placed first on PATH,
 * records the GIT_TERMINAL_PROMPT value and the arguments git starts ssh with, then fails.
 * LockedHttpRemote on a loopback listener answers every request with 401. In both cases git_push
 * and git_pull must fail with git's own words instead of waiting at a prompt.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "support/loopback.hpp"
#include "workspace/git_changes.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;

// Puts a stand-in `ssh` first on PATH that writes down how git started it and fails.
struct FakeSsh {
  test::TempDir bin;
  // Read when the object is built, before the constructor body puts the fake folder in front, so
  // the destructor restores PATH as it was.
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  FakeSsh() {
    test::write_file(bin / "ssh",
                     "#!/bin/sh\n"
                     "printf 'prompt=%s args=%s\\n' \"$GIT_TERMINAL_PROMPT\" \"$*\" >> \"$0.log\"\n"
                     "echo 'Permission denied (publickey).' >&2\nexit 255\n");
    ::chmod((bin / "ssh").c_str(), 0755);
    ::setenv("PATH", (bin.path().string() + ":" + saved_path).c_str(), 1);
    ::unsetenv("GIT_SSH_COMMAND");
    ::unsetenv("GIT_SSH");
  }
  ~FakeSsh() { ::setenv("PATH", saved_path.c_str(), 1); }
  std::string log() const { return test::read_file(bin / "ssh.log"); }
};

TEST(GitPrompts, PushAndPullRunSshInBatchModeWithPromptsOff) {
  FakeSsh ssh;
  GitRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("base");
  repo.git({"remote", "add", "origin", "ssh://someone@example.invalid/repo.git"});

  // push.default current and the branch's remote and merge settings give push and pull a target
  // without further arguments.
  repo.git({"config", "push.default", "current"});
  repo.git({"config", "branch.main.remote", "origin"});
  repo.git({"config", "branch.main.merge", "refs/heads/main"});

  auto pushed = git_push(repo.path());
  ASSERT_FALSE(pushed.has_value());
  EXPECT_NE(pushed.error().find("Permission denied (publickey)."), std::string::npos)
      << pushed.error();
  EXPECT_FALSE(git_pull(repo.path()).has_value());

  const auto log = ssh.log();
  // The fake writes one log line each time it starts: one for the push, one for the pull.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  for (auto line : {log.substr(0, log.find('\n')), log.substr(log.find('\n') + 1)}) {
    // Each start must have had GIT_TERMINAL_PROMPT set to 0 and -o BatchMode=yes as its first
    // arguments.
    EXPECT_TRUE(line.starts_with("prompt=0 args=-o BatchMode=yes ")) << line;
  }
}

// An HTTP remote that asks every request for a password.
class LockedHttpRemote {
 public:
  std::string url() const { return listener_.http_url("/repo.git"); }

 private:
  test::LoopbackListener listener_{[](UniqueFd client) {
    // Reads once, whatever arrives, then answers 401 with a Basic challenge and closes the
    // connection when client goes out of scope.
    char request[4096];
    (void)::read(client.get(), request, sizeof request);
    const std::string reply =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n";
    (void)::write(client.get(), reply.data(), reply.size());
  }};
};

TEST(GitPrompts, AMissingHttpCredentialFailsWithGitsWordsInsteadOfAsking) {
  LockedHttpRemote remote;
  GitRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("base");
  repo.git({"remote", "add", "origin", remote.url()});
  repo.git({"config", "push.default", "current"});
  auto pushed = git_push(repo.path());
  ASSERT_FALSE(pushed.has_value());
  // With terminal prompts off, git gives up on the 401 and says so, and that message reaches the
  // caller's error.
  EXPECT_NE(pushed.error().find("terminal prompts disabled"), std::string::npos) << pushed.error();
}
}  // namespace
}  // namespace wh
