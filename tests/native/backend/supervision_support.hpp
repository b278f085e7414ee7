#pragma once
// Helpers of the supervision tests: the shell log captured, fake scripts, the fake back end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/commands.hpp"
#include "backend/supervision.hpp"
#include "platform/app_log.hpp"
#include "platform/process.hpp"
#include "platform/text_rules.hpp"
#include "platform/unique_fd.hpp"
#include "support/loopback.hpp"
#include "support/temp_dir.hpp"

namespace wh::test {

// The limit is a ceiling for a loaded machine, where starting node alone can take seconds.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Orphans of this process's children come to it, so a test can see them end and reap them.
inline void become_subreaper() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// True once the orphan has ended and been reaped (see become_subreaper).
inline bool reap_orphan(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  return wait_until([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, limit);
}

// Points the shell log at a file of its own and reads back the messages without their stamps.
class LogCapture {
 public:
  explicit LogCapture(const std::filesystem::path& path) : path_(path) { open_log_file(path_); }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    const auto text = read_file(path_);
    for (auto line : split_lines(text)) out.emplace_back(line.substr(22));  // "[date time] "
    return out;
  }

 private:
  std::filesystem::path path_;
};

inline void write_script(const std::filesystem::path& path, const std::string& body) {
  write_file(path, body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

inline std::string node_program() {
  const char* path = std::getenv("PATH");
  auto node = find_in_path("node", path ? path : "");
  return node ? node->string() : "node";
}

inline std::string fake_backend_script() {
  return std::string(WH_TEST_FIXTURES) + "/fake-backend.mjs";
}

// A port that nothing listened on a moment ago.
inline std::uint16_t free_port() {
  return bind_loopback().port;
}

// The fake agent back end on a port of its own choosing; killed with its group at the end.
class FakeBackend {
 public:
  explicit FakeBackend(const std::string& mode) {
    const auto out_path = folder_ / "out.txt";
    UniqueFd out(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    auto child = spawn_process(ProcessSpec{
        node_program(),
        {fake_backend_script(), "--port", "0", "--mode", mode, "--lifetime-ms", "120000"},
        {},
        out.get(),
        -1,
        true});
    if (!child) return;
    child_ = std::move(*child);
    wait_until([&] {
      const auto text = read_file(out_path);
      if (text.rfind("listening ", 0) != 0 || text.back() != '\n') return false;
      port_ = static_cast<std::uint16_t>(std::stoi(text.substr(10)));
      return true;
    });
  }
  ~FakeBackend() {
    (void)child_.kill();
    (void)child_.wait();
  }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  std::uint16_t port() const { return port_; }  // 0 when it did not come up

 private:
  TempDir folder_;
  ChildProcess child_;
  std::uint16_t port_ = 0;
};

// A temporary executable folder, profile folder and search path; anything stored is stopped
// at the end.
class SupervisionTest : public ::testing::Test {
 protected:
  SupervisionTest() : log_(temp_ / "desktop.log") {
    std::filesystem::create_directories(temp_ / "app");
    std::filesystem::create_directories(temp_ / "home");
    std::filesystem::create_directories(temp_ / "path");
    env_ = BackendEnv{temp_ / "app" / "wrenhaven-desktop", (temp_ / "home").string(),
                      (temp_ / "path").string()};
  }
  ~SupervisionTest() override { stop_backend_on_close(); }

  std::filesystem::path server_log() const { return temp_ / "app" / "server.log"; }
  std::filesystem::path bin() const { return temp_ / "home" / ".wrenhaven" / "bin"; }

  TempDir temp_;
  LogCapture log_;
  BackendEnv env_;
};

}  // namespace wh::test
