/*
 * Hands serialised event pairs from any thread to the page in batched scripts. Producers enqueue
 * under one mutex, and push blocks while the queued bytes are at max_bytes. The first enqueue that
 * finds the page ready, not held and no flush pending calls schedule_, and the main loop then
 * calls take_batch_script. set_page_ready and set_held reopen delivery, and close wakes every
 * waiter and discards all pending events.
 */
#include "framework/event_queue.hpp"

namespace wh {

EventQueue::EventQueue(std::size_t max_bytes, std::size_t batch_bytes, std::function<void()> schedule)
    : max_bytes_(max_bytes), batch_bytes_(batch_bytes), schedule_(std::move(schedule)) {}

void EventQueue::push(std::string pair, EventWithdrawn withdrawn) {
  enqueue(std::move(pair), std::move(withdrawn), true);
}
void EventQueue::push_now(std::string pair) { enqueue(std::move(pair), {}, false); }

void EventQueue::enqueue(std::string pair, EventWithdrawn withdrawn, bool wait) {
  bool schedule = false;
  {
    std::unique_lock lock(mutex_);
    Pending event{std::move(pair), std::move(withdrawn)};
    // Back-pressure on the producer (a terminal reader) instead of unbounded memory.
    if (wait) space_.wait(lock, [&] { return closed_ || bytes_ < max_bytes_ || event.dropped(); });
    if (closed_ || event.dropped()) return;
    bytes_ += event.pair.size();
    pending_.push_back(std::move(event));
    // scheduled_ keeps the count of queued flushes at one, and schedule_ runs after the lock is
    // released.
    if (page_ready_ && !held_ && !scheduled_) scheduled_ = schedule = true;
  }
  if (schedule) schedule_();
}

std::string EventQueue::take_batch_script(bool& more) {
  std::string script;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    more = false;
    // Producers still wake below: one waiting for space may have been withdrawn meanwhile.
    if (!page_ready_ || held_ || pending_.empty()) {
      space_.notify_all();
      return script;
    }
    script.reserve(std::min(bytes_, batch_bytes_) + 64);
    script = "window.__WRENHAVEN_INTERNALS__&&window.__WRENHAVEN_INTERNALS__.deliver([";
    std::size_t taken = 0;
    bool first = true;
    while (!pending_.empty()) {
      auto& next = pending_.front();
      const bool dropped = next.dropped();
      // The first live event is always taken, even when it is larger than batch_bytes. Example:
      // with a batch of 100 and pairs of 60, 30 and 20 bytes, the batch carries 60 and 30, and the
      // 20-byte pair stays with more set.
      if (!dropped && !first && taken + next.pair.size() > batch_bytes_) break;
      if (!dropped) {
        if (!first) script += ',';
        script += next.pair;
        taken += next.pair.size();
        first = false;
      }
      // Withdrawn events add nothing to the script but still leave the byte count.
      bytes_ -= next.pair.size();
      pending_.pop_front();
    }
    script += "]);";
    if (first) script.clear();  // everything that waited was withdrawn
    more = !pending_.empty();
    // While more is set, scheduled_ stays true so pushes do not schedule, and the caller must
    // flush again itself.
    if (more) scheduled_ = true;
  }
  space_.notify_all();
  return script;
}

void EventQueue::set_page_ready(bool ready) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    page_ready_ = ready;
    if (ready && !held_ && !pending_.empty() && !scheduled_) scheduled_ = schedule = true;
  }
  if (schedule) schedule_();
}

void EventQueue::set_held(bool held) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    held_ = held;
    if (!held && page_ready_ && !pending_.empty() && !scheduled_) scheduled_ = schedule = true;
  }
  if (schedule) schedule_();
}

void EventQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.clear();
    bytes_ = 0;
  }
  space_.notify_all();
}

}  // namespace wh
