#include "command/off_loop.hpp"

#include <exception>
#include <semaphore>
#include <system_error>
#include <utility>
#include <vector>

namespace wh {

struct OffLoopWorkers::Shared {
  Post post;
  std::mutex mutex;
  bool closed = false;  // the owner has ended: answers are dropped, nothing is posted
  // Replies of work cut short by the end; released by the owner on the loop's thread.
  std::vector<Responder> dropped;
  // Listings and local git read the disk: a few at a time, so overlapping polls on a slow
  // folder wait their turn instead of all competing for it.
  std::counting_semaphore<> slots{2};
};

namespace {
using TextAnswer = std::expected<std::string, std::string>;

void settle(const Responder& reply, TextAnswer answer) {
  if (answer) {
    reply.resolve_json_text(std::move(*answer));
  } else {
    reply.reject(Json(std::move(answer.error())));
  }
}

TextAnswer run_guarded(const JsonTextHandler& handler, const CommandCall& call) {
  try {
    return handler(call);
  } catch (const std::exception& e) {
    return std::unexpected("command " + std::string(call.command) + " failed: " + e.what());
  } catch (...) {
    return std::unexpected("command " + std::string(call.command) + " failed");
  }
}

// A slot, or none when the stop comes first (the holders are stopping too).
bool take_slot(std::counting_semaphore<>& slots, const std::stop_token& stop) {
  using namespace std::chrono_literals;
  while (!slots.try_acquire_for(20ms)) {
    if (stop.stop_requested()) return false;
  }
  return true;
}
}  // namespace

OffLoopWorkers::OffLoopWorkers(Post post) : shared_(std::make_shared<Shared>()) {
  shared_->post = std::move(post);
}

OffLoopWorkers::~OffLoopWorkers() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
  }
  for (auto& worker : workers_) worker.thread.request_stop();
  workers_.clear();  // joins
  std::vector<Responder> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    dropped.swap(shared_->dropped);
  }
}

void OffLoopWorkers::reap_finished() {
  std::list<Worker> finished;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto it = workers_.begin(); it != workers_.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), workers_, it);
      it = next;
    }
  }
  // Joined outside the lock: a finished thread may still be on its way out of it.
}

void OffLoopWorkers::answer(const CommandEntry& entry, const CommandCall& call, Responder reply) {
  reap_finished();
  Worker* slot = nullptr;
  {
    std::lock_guard lock(shared_->mutex);
    slot = &workers_.emplace_back();
  }
  auto work = [shared = shared_, slot, handler = entry.json_text,
               needs_slot = !entry.waits_on_network, command = std::string(call.command),
               args = call.args, bytes = call.bytes_payload, app = call.app,
               reply](std::stop_token stop) mutable {
    TextAnswer answer = std::unexpected(std::string("cancelled"));
    if (!needs_slot) {
      answer = run_guarded(handler, CommandCall{command, args, bytes, app, stop});
    } else if (take_slot(shared->slots, stop)) {
      answer = run_guarded(handler, CommandCall{command, args, bytes, app, stop});
      shared->slots.release();
    }
    std::lock_guard lock(shared->mutex);
    slot->done = true;
    if (shared->closed || stop.stop_requested()) {
      shared->dropped.push_back(std::move(reply));
      return;
    }
    // The reply moves into the task, so its last owner is always the loop's thread. A task
    // that runs after the owner ended settles nothing.
    shared->post([shared, reply = std::move(reply), answer = std::move(answer)]() mutable {
      {
        std::lock_guard closed_lock(shared->mutex);
        if (shared->closed) return;
      }
      settle(reply, std::move(answer));
    });
  };
  try {
    slot->thread = std::jthread(std::move(work));
  } catch (const std::system_error&) {
    {
      std::lock_guard lock(shared_->mutex);
      workers_.pop_back();
    }
    // No thread to be had: answer here, as every other command does.
    settle(reply, run_guarded(entry.json_text, call));
  }
}
}  // namespace wh
