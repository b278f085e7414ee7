/*
 * Callers append strings to a locked queue and signal an eventfd; a dedicated thread pops them one
 * at a time and writes them to a non-blocking pty writer. When the pty is full, the thread waits
 * with poll on both descriptors. A write error is parked in the queue and handed to the next
 * caller. Destruction sets the stop flag, wakes the thread and joins it.
 */
#include "workspace/terminal_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/os_error.hpp"

namespace wh {
std::expected<std::unique_ptr<TerminalInput>, std::string> TerminalInput::start(PtyWriter writer) {
  // Non-blocking, so wake never stalls; repeated wakes just add to the counter.
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) return std::unexpected(last_os_error_text());
  // The thread waits for room itself; the reader of the same pty polls before it reads, so
  // it is not affected.
  const int flags = ::fcntl(writer.fd(), F_GETFL);
  // With O_NONBLOCK, a full pty returns EAGAIN instead of blocking. The thread can then wait on
  // the wake descriptor as well and still be stopped.
  if (flags < 0 || ::fcntl(writer.fd(), F_SETFL, flags | O_NONBLOCK) < 0)
    return std::unexpected(last_os_error_text());
  // Key is private, so only start can build an instance.
  auto input = std::make_unique<TerminalInput>(Key{}, std::move(writer), std::move(wake));
  try {
    // The object already lives on the heap, so the address the thread receives stays valid until
    // the destructor joins it.
    input->thread_ = std::thread(&TerminalInput::run, input.get());
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  return input;
}

TerminalInput::~TerminalInput() {
  // The flag is set before the wake, so the woken thread sees it on its next check.
  stopping_.store(true, std::memory_order_release);
  wake();
  if (thread_.joinable()) thread_.join();
}

std::expected<void, std::string> TerminalInput::write(std::string_view data) {
  if (data.empty()) return {};
  auto queued = queue_.with([&](TerminalInputQueue& q) -> std::expected<void, std::string> {
    // An earlier failure is reported once and then cleared, so the following write queues
    // normally.
    if (q.failure) {
      auto failure = std::move(*q.failure);
      q.failure.reset();
      return std::unexpected(std::move(failure));
    }
    q.pending.emplace_back(data);
    return {};
  });
  if (!queued) return std::unexpected(lock_error_text(queued.error()));
  // The thread is woken only when data was actually queued.
  if (*queued) wake();
  return *queued;
}

void TerminalInput::wake() {
  const std::uint64_t one = 1;
  (void)!::write(wake_.get(), &one, sizeof one);
}

bool TerminalInput::wait(bool for_room) {
  for (;;) {
    if (stopping_.load(std::memory_order_acquire)) return false;
    pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {writer_.fd(), POLLOUT, 0}};
    // With for_room false, only the eventfd is polled; the timeout is infinite.
    if (::poll(fds, for_room ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents != 0) {
      std::uint64_t count;
      (void)!::read(wake_.get(), &count, sizeof count);
      if (stopping_.load(std::memory_order_acquire)) return false;
      if (!for_room) return true;
    }
    // A hung-up pty also ends the wait: the write that follows reports it.
    if (for_room && fds[1].revents != 0) return true;
  }
}

void TerminalInput::run() {
  std::string piece;
  std::size_t written = 0;
  for (;;) {
    // A piece is fully written, so the next one is taken; a partial write keeps its offset. For
    // example, 40 of 100 bytes written resumes at byte 40.
    if (written == piece.size()) {
      piece.clear();
      written = 0;
      auto next = queue_.with([&](TerminalInputQueue& q) {
        if (q.pending.empty()) return false;
        piece = std::move(q.pending.front());
        q.pending.pop_front();
        return true;
      });
      // next is the lock's result; *next says whether anything was queued.
      if (!next) return;  // an unusable queue: callers get the lock's text
      if (!*next) {
        if (!wait(false)) return;
        continue;
      }
    }
    const auto n = ::write(writer_.fd(), piece.data() + written, piece.size() - written);
    if (n >= 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      if (!wait(true)) return;
      continue;
    }
    // Any other error drops the current piece and everything queued behind it. Only the first
    // failure is kept, then the thread goes back to waiting.
    const std::string failure = "写入失败: " + last_os_error_text();
    piece.clear();
    written = 0;
    if (!queue_.with([&](TerminalInputQueue& q) {
          q.pending.clear();
          if (!q.failure) q.failure = failure;
        })) {
      return;
    }
  }
}
}  // namespace wh
