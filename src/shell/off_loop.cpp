#include "shell/off_loop.hpp"

#include <exception>
#include <semaphore>
#include <system_error>
#include <thread>
#include <utility>

namespace wh {
namespace {
// Listings read the disk: a few at a time, so overlapping polls on a slow folder wait their
// turn instead of all competing for it.
std::counting_semaphore<>& worker_slots() {
  static std::counting_semaphore<> slots(2);
  return slots;
}

struct SlotHold {
  SlotHold() { worker_slots().acquire(); }
  ~SlotHold() { worker_slots().release(); }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;
};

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
}  // namespace

void answer_off_loop(const CommandEntry& entry, const CommandCall& call, Responder reply) {
  // Kept for the case that no thread starts (the work, with its copy, is gone then).
  const Responder here = reply;
  auto work = [handler = entry.json_text, command = std::string(call.command), args = call.args,
               bytes = call.bytes_payload, app = call.app, reply = std::move(reply)]() mutable {
    TextAnswer answer;
    {
      SlotHold slot;
      answer = run_guarded(handler, CommandCall{command, args, bytes, app});
    }
    // The reply moves into the task, so its last owner is always the loop's thread.
    app.post([reply = std::move(reply), answer = std::move(answer)]() mutable {
      settle(reply, std::move(answer));
    });
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error&) {
    // No thread to be had: answer here, as every other command does.
    settle(here, run_guarded(entry.json_text, call));
  }
}
}  // namespace wh
