#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/exec_lists.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/pty.hpp"

namespace wh {
namespace {
constexpr auto kHangUpGrace = std::chrono::seconds(2);

// The program's path, found through PATH when it has no slash; looked up before the fork
// because the child may only make async-signal-safe calls.
std::expected<std::string, int> resolve_program(const std::string& program) {
  if (program.empty()) return std::unexpected(ENOENT);
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    auto end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + program;
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return std::unexpected(ENOENT);
}

std::vector<std::string> child_environment(const PtyCommand& command) {
  std::vector<std::string> set;
  for (const auto& [name, value] : command.env_set) set.push_back(name + "=" + value);
  return environment_with(set);
}

[[noreturn]] void fail_in_child(int report_fd) {
  const int error = errno;
  [[maybe_unused]] const auto ignored = ::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

// Between fork and exec: only async-signal-safe calls.
[[noreturn]] void run_child(int slave, int report_fd, const char* program, char* const* argv,
                            char* const* envp, const char* cwd, int max_fd) {
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction defaults {};
  ::sigemptyset(&defaults.sa_mask);
  defaults.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);

  if (::setsid() < 0) fail_in_child(report_fd);
  if (::ioctl(slave, TIOCSCTTY, 0) != 0) fail_in_child(report_fd);
  for (int target = 0; target < 3; ++target) {
    if (::dup2(slave, target) < 0) fail_in_child(report_fd);
  }
  if (slave > 2) ::close(slave);
  // Descriptors that another part of the process opened without close-on-exec stay out of
  // the shell; the report pipe closes itself on exec.
  bool closed = true;
  if (report_fd > 3 &&
      ::syscall(SYS_close_range, 3u, static_cast<unsigned>(report_fd - 1), 0u) != 0) {
    closed = false;
  }
  if (::syscall(SYS_close_range, static_cast<unsigned>(report_fd + 1), ~0u, 0u) != 0) {
    closed = false;
  }
  if (!closed) {
    for (int fd = 3; fd < max_fd; ++fd) {
      if (fd != report_fd) ::close(fd);
    }
  }
  if (cwd != nullptr && ::chdir(cwd) != 0) fail_in_child(report_fd);
  ::execve(program, argv, envp);
  fail_in_child(report_fd);
}

bool reap_now(pid_t pid) {
  int status = 0;
  const auto r = ::waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

// SIGHUP and SIGCONT to every process of the session that leader leads, as a terminal
// hang-up would, so that jobs in process groups of their own end too. Each process is
// pinned by a pidfd before it is signalled, so a pid reused meanwhile is never hit.
void hang_up_session(pid_t leader) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (::getsid(pid) != leader) continue;
    UniqueFd pin(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)));
    if (!pin) {
      if (errno == ENOSYS) {
        ::kill(pid, SIGHUP);
        ::kill(pid, SIGCONT);
      }
      continue;
    }
    if (::getsid(pid) != leader) continue;
    ::syscall(SYS_pidfd_send_signal, pin.get(), SIGHUP, nullptr, 0u);
    ::syscall(SYS_pidfd_send_signal, pin.get(), SIGCONT, nullptr, 0u);
  }
}
}  // namespace

std::expected<PtyChild, std::string> spawn_in_pty(const PtySlave& slave,
                                                  const PtyCommand& command) {
  const auto program = resolve_program(command.program);
  if (!program) return std::unexpected(os_error_text(program.error()));

  auto args = argument_list(command.program, command.args);
  auto argv = exec_pointers(args);
  auto env = child_environment(command);
  auto envp = exec_pointers(env);
  rlimit limit{};
  const int max_fd = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                         ? static_cast<int>(limit.rlim_cur)
                         : 65536;

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(last_os_error_text());
  UniqueFd report_read(report[0]);
  // Kept above the standard descriptors, which the child overwrites with the slave.
  const int high = ::fcntl(report[1], F_DUPFD_CLOEXEC, 3);
  const int dup_error = errno;
  ::close(report[1]);
  if (high < 0) return std::unexpected(os_error_text(dup_error));
  UniqueFd report_write(high);

  const pid_t pid = ::fork();
  if (pid < 0) return std::unexpected(last_os_error_text());
  if (pid == 0) {
    run_child(slave.fd(), report_write.get(), program->c_str(), argv.data(), envp.data(),
              command.cwd ? command.cwd->c_str() : nullptr, max_fd);
  }
  PtyChild child(pid);
  report_write.reset();

  // The report pipe closes on a successful exec; an errno arrives when anything failed.
  int error = 0;
  std::size_t got = 0;
  while (got < sizeof error) {
    const auto n =
        ::read(report_read.get(), reinterpret_cast<char*>(&error) + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == sizeof error) {
    child.wait();
    return std::unexpected(os_error_text(error));
  }
  return child;
}

int PtyChild::wait() {
  if (pid_ <= 0) return 0;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

void PtyChild::hang_up_and_reap() {
  if (pid_ <= 0) return;
  const pid_t pid = std::exchange(pid_, -1);
  // Readable once the shell has ended, so the wait below ends the moment it does.
  UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)));
  // The shell leads its own session; its own process group is signalled too in case /proc
  // cannot be read.
  hang_up_session(pid);
  ::kill(-pid, SIGHUP);
  ::kill(-pid, SIGCONT);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + kHangUpGrace;
  auto pause = std::chrono::microseconds(50);
  while (!reap_now(pid)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      // A shell that ignores the hang-up is not left behind.
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    if (ended) {
      pollfd wait_for{ended.get(), POLLIN, 0};
      ::poll(&wait_for, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
  }
}

std::string login_shell_program() {
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') return "/bin/sh";
  return shell;
}

}  // namespace wh
