#pragma once
// Child processes started from a program path and an argument vector, never through a shell.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wh {

struct ProcessSpec {
  // A path to the program; a relative one is taken against the current folder of this
  // process (not the child's working folder). find_in_path turns a bare name into a path.
  std::filesystem::path program;
  std::vector<std::string> args;         // without the program itself
  std::filesystem::path working_folder;  // empty: this process's current folder
  int stdout_fd = -1;                    // -1: inherited
  int stderr_fd = -1;                    // -1: inherited
  bool own_process_group = false;        // the child leads a new process group
};

// A started child. Dropping it neither ends nor reaps the process.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(pid_t pid, bool group_leader) : pid_(pid), group_leader_(group_leader) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }
  // Asks without waiting: nothing while it runs, else its exit status (128 + signal when a
  // signal ended it). An ended child is reaped here.
  std::expected<std::optional<int>, std::string> try_wait();
  // Waits until it has ended; the exit status as for try_wait.
  std::expected<int, std::string> wait();
  // SIGKILL to the child, or to its whole process group when it leads one, so that programs
  // it started end with it. A child that has already ended counts as done.
  std::expected<void, std::string> kill();

 private:
  pid_t pid_ = -1;
  bool group_leader_ = false;
  std::optional<int> status_;  // set once reaped
};

// `signal` to a child that has not been reaped yet, or to its whole process group when it leads
// one. A child that has already ended counts as done.
std::expected<void, std::string> signal_child(pid_t pid, bool whole_group, int signal);

// Starts the program; the error is the system's error text (also for a missing working
// folder or program).
std::expected<ChildProcess, std::string> spawn_process(const ProcessSpec& spec);

// A regular file that this process may execute.
bool is_executable_file(const std::filesystem::path& path);

// The first entry of a colon-separated search list that holds an executable regular file
// named `name`; empty entries are skipped.
std::optional<std::filesystem::path> find_in_path(std::string_view name,
                                                  std::string_view search_path);

}  // namespace wh
