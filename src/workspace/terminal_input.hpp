#pragma once
// Terminal input, written on a thread of its own in the order it was given: a large paste into
// a shell that reads slowly never holds up the caller (the event-loop thread).
#include <atomic>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/guarded.hpp"
#include "platform/pty.hpp"
#include "platform/unique_fd.hpp"

namespace wh {

// What waits to be written, shared by the callers and the input thread.
struct TerminalInputQueue {
  std::deque<std::string> pending;
  // A write that failed on the thread ("写入失败: " and the system's text), told to the next
  // caller; what was queued behind it is dropped.
  std::optional<std::string> failure;
};

class TerminalInput {
  struct Key {};

 public:
  static std::expected<std::unique_ptr<TerminalInput>, std::string> start(PtyWriter writer);
  TerminalInput(Key, PtyWriter writer, UniqueFd wake)
      : writer_(std::move(writer)), wake_(std::move(wake)) {}
  // Stops the thread: a write waiting for room is given up, what is still queued is dropped.
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Queues data behind everything given before; fails with an earlier write's failure, or the
  // lock's text when the queue is unusable.
  std::expected<void, std::string> write(std::string_view data);

  Guarded<TerminalInputQueue>& queue() { return queue_; }

 private:
  void run();
  void wake();
  // Waits until the pty has room (or only for a wake-up); false once stopping.
  bool wait(bool for_room);

  PtyWriter writer_;
  UniqueFd wake_;  // an eventfd: new input, or stop
  std::atomic<bool> stopping_{false};
  Guarded<TerminalInputQueue> queue_;
  std::thread thread_;
};

}  // namespace wh
