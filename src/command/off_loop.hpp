#pragma once
// Answers commands away from the event loop: their text is written on worker threads and each
// request is settled back on the loop, the only thread that may touch the reply.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "command/command.hpp"
#include "command/dispatch.hpp"

namespace wh {

// Owns the worker threads. Its end (the window has quit) asks the running ones to stop, waits
// for them and drops their answers: none is posted to a loop that is gone, and no thread
// outlives the objects it reads. Made and ended on the loop's thread.
class OffLoopWorkers {
 public:
  using Post = std::function<void(std::function<void()> task)>;
  explicit OffLoopWorkers(Post post);
  ~OffLoopWorkers();
  OffLoopWorkers(const OffLoopWorkers&) = delete;
  OffLoopWorkers& operator=(const OffLoopWorkers&) = delete;

  // The call's arguments are copied first, so the caller's request may end at once. The
  // entry's json_text must be set. Without a thread to be had it answers here.
  void answer(const CommandEntry& entry, const CommandCall& call, Responder reply);

  struct Shared;

 private:
  struct Worker {
    std::jthread thread;
    bool done = false;  // under the shared lock
  };
  void reap_finished();

  std::shared_ptr<Shared> shared_;
  std::list<Worker> workers_;
};
}  // namespace wh
