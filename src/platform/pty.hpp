#pragma once
// Pseudo-terminals: a master side (resizing, output, input) and a slave side on which a program
// runs as the leader of its own session, with the slave as its controlling terminal.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.hpp"

namespace wh {

enum class PtyReadStatus {
  Data,     // size bytes arrived
  End,      // the output has ended: every holder of the slave side is gone (EIO) or EOF
  Stopped,  // the reader's stop was used or dropped
  Failed,   // any other read error
};

struct PtyRead {
  PtyReadStatus status;
  std::size_t size = 0;
};

// Wakes the reader it was taken from, from any thread; dropping it does the same.
class PtyReadStop {
 public:
  PtyReadStop() = default;
  explicit PtyReadStop(UniqueFd wake) : wake_(std::move(wake)) {}
  void stop() { wake_.reset(); }

 private:
  UniqueFd wake_;  // write end of the reader's wake pipe; closing it is the signal
};

// A blocking byte stream that another thread can interrupt.
class PtyReader {
 public:
  // Reads from any descriptor: a pty master, or a pipe when comparing against one.
  static std::expected<PtyReader, std::string> from_fd(UniqueFd source);

  // Blocks until bytes, the end of the output, or a stop arrive; reads at most size bytes.
  PtyRead read(char* buffer, std::size_t size);
  // The stop for this reader; can be taken once.
  PtyReadStop take_stop() { return PtyReadStop(std::move(wake_write_)); }

 private:
  PtyReader(UniqueFd source, UniqueFd wake_read, UniqueFd wake_write)
      : source_(std::move(source)),
        wake_read_(std::move(wake_read)),
        wake_write_(std::move(wake_write)) {}
  UniqueFd source_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
};

// The input stream of a pty: what is written reaches the program as typed input.
class PtyWriter {
 public:
  explicit PtyWriter(UniqueFd fd) : fd_(std::move(fd)) {}
  std::expected<void, std::string> write_all(std::string_view bytes);
  // Writes go straight to the line discipline, so there is nothing to flush.
  std::expected<void, std::string> flush() { return {}; }
  // For a writer that waits for room itself (non-blocking writes and poll).
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

class PtyMaster {
 public:
  PtyMaster() = default;
  explicit PtyMaster(UniqueFd fd) : fd_(std::move(fd)) {}

  std::expected<void, std::string> resize(std::uint16_t rows, std::uint16_t cols);
  // A second handle to the output, for a reader on another thread.
  std::expected<PtyReader, std::string> try_clone_reader();
  // The input stream; can be taken once.
  std::expected<PtyWriter, std::string> take_writer();

 private:
  UniqueFd fd_;
  bool writer_taken_ = false;
};

class PtySlave {
 public:
  PtySlave() = default;
  explicit PtySlave(UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

struct PtyPair {
  PtyMaster master;
  PtySlave slave;
};

// A pty of rows by cols character cells. Every descriptor is close-on-exec.
std::expected<PtyPair, std::string> open_pty(std::uint16_t rows, std::uint16_t cols);

struct PtyCommand {
  std::string program;  // a path, or a name looked up in PATH
  std::vector<std::string> args;
  std::optional<std::string> cwd;  // none: the current folder
  std::vector<std::pair<std::string, std::string>>
      env_set;  // added to or replacing the environment
};

// A program started on a slave side. Releasing it hangs up its session and reaps it.
class PtyChild {
 public:
  PtyChild() = default;
  explicit PtyChild(pid_t pid) : pid_(pid) {}
  PtyChild(PtyChild&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  PtyChild& operator=(PtyChild&& other) noexcept {
    if (this != &other) {
      hang_up_and_reap();
      pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild() { hang_up_and_reap(); }

  pid_t pid() const { return pid_; }
  // Waits for the program to end on its own and reaps it; its exit status as waitpid gives it.
  int wait();
  // SIGHUP (and SIGCONT) to every process of its session; after a grace period SIGKILL to
  // its process group. Always reaps it.
  void hang_up_and_reap();

 private:
  pid_t pid_ = -1;
};

// Starts command in a new session whose controlling terminal is slave.
std::expected<PtyChild, std::string> spawn_in_pty(const PtySlave& slave, const PtyCommand& command);

// The user's login shell: SHELL when set and not empty, else /bin/sh.
std::string login_shell_program();

}  // namespace wh
