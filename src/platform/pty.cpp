/*
 * Opens a pseudo-terminal pair and splits the master into one writer and any number of readers,
 * each on its own close-on-exec duplicate of the master descriptor. A reader waits on both its
 * source and a wake pipe, so an event on the pipe ends a blocked read with Stopped instead of
 * leaving it waiting for output.
 */
#include "platform/pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace wh {
namespace {
std::expected<UniqueFd, std::string> duplicate(int fd) {
  // F_DUPFD_CLOEXEC duplicates and sets close-on-exec in one step, leaving no moment in which a
  // concurrent spawn could inherit the copy.
  UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return std::unexpected(last_os_error_text());
  return copy;
}

std::expected<void, std::string> set_size(int fd, std::uint16_t rows, std::uint16_t cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(fd, TIOCSWINSZ, &size) != 0) return std::unexpected(last_os_error_text());
  return {};
}
}  // namespace

std::expected<PtyPair, std::string> open_pty(std::uint16_t rows, std::uint16_t cols) {
  // Close-on-exec from the first moment: other threads may start programs at any time, and
  // a master inherited by one of them would keep the terminal open.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return std::unexpected(last_os_error_text());
  // The slave side cannot be opened until grantpt and unlockpt have succeeded on the master.
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
    return std::unexpected(last_os_error_text());
  }
  char name[128];
  // ptsname_r returns its error number instead of setting errno.
  if (const int error = ::ptsname_r(master.get(), name, sizeof name); error != 0) {
    return std::unexpected(os_error_text(error));
  }
  // O_NOCTTY keeps the slave from becoming this process's controlling terminal.
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return std::unexpected(last_os_error_text());
  if (auto sized = set_size(slave.get(), rows, cols); !sized) {
    return std::unexpected(sized.error());
  }
  return PtyPair{PtyMaster(std::move(master)), PtySlave(std::move(slave))};
}

std::expected<void, std::string> PtyMaster::resize(std::uint16_t rows, std::uint16_t cols) {
  return set_size(fd_.get(), rows, cols);
}

std::expected<PtyReader, std::string> PtyMaster::try_clone_reader() {
  auto copy = duplicate(fd_.get());
  if (!copy) return std::unexpected(copy.error());
  return PtyReader::from_fd(std::move(*copy));
}

std::expected<PtyWriter, std::string> PtyMaster::take_writer() {
  if (writer_taken_) return std::unexpected(std::string("the writer has already been taken"));
  auto copy = duplicate(fd_.get());
  if (!copy) return std::unexpected(copy.error());
  // Marked only after the duplicate exists, so a failed attempt leaves the writer available.
  writer_taken_ = true;
  return PtyWriter(std::move(*copy));
}

std::expected<PtyReader, std::string> PtyReader::from_fd(UniqueFd source) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(last_os_error_text());
  return PtyReader(std::move(source), UniqueFd(ends[0]), UniqueFd(ends[1]));
}

PtyRead PtyReader::read(char* buffer, std::size_t size) {
  for (;;) {
    // poll waits with no timeout on the wake pipe and the source together; any event on the pipe,
    // data or hangup, counts.
    pollfd fds[2] = {{wake_read_.get(), POLLIN, 0}, {source_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return {PtyReadStatus::Failed};
    }
    // A stop wins over pending output: the terminal is being closed.
    if (fds[0].revents != 0) return {PtyReadStatus::Stopped};
    if (fds[1].revents == 0) continue;
    const auto n = ::read(source_.get(), buffer, size);
    if (n > 0) return {PtyReadStatus::Data, static_cast<std::size_t>(n)};
    if (n == 0) return {PtyReadStatus::End};
    // Interrupted or would-block reads go back to poll.
    if (errno == EINTR || errno == EAGAIN) continue;
    // A pty master answers EIO once the last holder of the slave side has gone.
    if (errno == EIO) return {PtyReadStatus::End};
    return {PtyReadStatus::Failed};
  }
}

std::expected<void, std::string> PtyWriter::write_all(std::string_view bytes) {
  // Qualified to reach the free write_all, which this member's own name would otherwise hide.
  if (!wh::write_all(fd_.get(), bytes.data(), bytes.size())) {
    return std::unexpected(last_os_error_text());
  }
  return {};
}

}  // namespace wh
