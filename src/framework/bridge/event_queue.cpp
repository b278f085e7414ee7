/*
 * Holds serialised [event, payload] pairs under one mutex, with a condition variable that makes
 * producers wait for space, and hands them to the main loop as JSON-array batches. Each push,
 * batch_done, set_page_ready and set_held ends in claim_flush, so at most one flush is scheduled
 * at a time; take_batch clears that mark and sets in_flight_ until batch_done. Consecutive texts
 * from one sender under one name merge in place, and withdrawn events are skipped when a batch is
 * built.
 */
#include "framework/bridge/event_queue.hpp"

#include <string_view>

#include "platform/json_text.hpp"

namespace wh {
namespace {
// The length of `["name","` when `pair` is [name, text] with a non-empty text, else 0.
std::size_t text_head_of(std::string_view pair) {
  // Example: `["a","b"]` scans the name from index 2, stops at the quote at 3, finds `","` at 4
  // and 5, and returns 6.
  if (pair.size() < 2 || pair[0] != '[' || pair[1] != '"') return 0;
  std::size_t i = 2;
  while (i < pair.size() && pair[i] != '"') i += pair[i] == '\\' ? 2 : 1;
  if (i + 2 >= pair.size() || pair[i + 1] != ',' || pair[i + 2] != '"') return 0;
  const std::size_t head = i + 3;
  // At least one character of text plus the closing `"]` must follow the head, so an empty text
  // gives 0.
  if (pair.size() < head + 3 || !pair.ends_with("\"]")) return 0;
  return head;
}
}  // namespace

std::optional<TextEvent> lone_text_event(std::string_view batch) {
  if (!batch.starts_with('[') || !batch.ends_with(']')) return std::nullopt;
  const auto pair = batch.substr(1, batch.size() - 2);
  const std::size_t head = text_head_of(pair);
  if (head == 0) return std::nullopt;
  // Both strings are read as JSON: several pairs fail here, since the text's closing quote
  // would then not be the last one.
  auto name = parse_json_text(std::string(pair.substr(1, head - 3)));
  // With head 6 in the example, the name is `"a"` (from 1, length 3) and the text `"b"` runs from
  // its opening quote to its closing one, leaving out the final `]`.
  auto text = parse_json_text(std::string(pair.substr(head - 1, pair.size() - head)));
  if (!name || !text || !name->is_string() || !text->is_string()) return std::nullopt;
  return TextEvent{name->get<std::string>(), std::move(text->get_ref<std::string&>())};
}

EventQueue::EventQueue(std::size_t max_bytes, std::size_t batch_bytes,
                       std::function<void()> schedule)
    : max_bytes_(max_bytes), batch_bytes_(batch_bytes), schedule_(std::move(schedule)) {}

void EventQueue::push(std::string pair, EventWithdrawn withdrawn) {
  enqueue(std::move(pair), std::move(withdrawn), true);
}
void EventQueue::push_now(std::string pair) {
  enqueue(std::move(pair), {}, false);
}

bool EventQueue::claim_flush() {
  // scheduled_ keeps a second flush from being queued before take_batch runs; nothing is scheduled
  // while the page is not ready, is held or has a batch in flight.
  if (!page_ready_ || held_ || in_flight_ || scheduled_ || pending_.empty()) return false;
  scheduled_ = true;
  return true;
}

bool EventQueue::join_last(Pending& event) {
  // Only pushes with a sender token and a non-empty text join, and only with the event still
  // waiting at the back.
  if (pending_.empty() || !event.withdrawn || event.text_head == 0) return false;
  auto& last = pending_.back();
  if (last.withdrawn.get() != event.withdrawn.get() || last.text_head != event.text_head)
    return false;
  const std::string_view head(event.pair.data(), event.text_head);
  if (!last.pair.starts_with(head)) return false;
  const std::size_t body = event.pair.size() - event.text_head;  // text and the closing "]
  // Example: last `["a","xy"]` (10 bytes) and event `["a","z"]` (head 6, body 3) become
  // `["a","xyz"]`, 10 + 3 - 2 = 11 bytes; the escaped texts join as they stand.
  if (last.pair.size() + body - 2 > batch_bytes_) return false;
  last.pair.resize(last.pair.size() - 2);
  last.pair.append(event.pair, event.text_head);
  bytes_ += body - 2;
  return true;
}

void EventQueue::enqueue(std::string pair, EventWithdrawn withdrawn, bool wait) {
  bool schedule = false;
  {
    std::unique_lock lock(mutex_);
    Pending event{std::move(pair), std::move(withdrawn)};
    // Back-pressure on the producer (a terminal reader) instead of unbounded memory.
    if (wait) space_.wait(lock, [&] { return closed_ || bytes_ < max_bytes_ || event.dropped(); });
    // A closed queue or a sender withdrawn while waiting drops the event; the wait ends once
    // bytes_ is below max_bytes_, so one event may take the queue past it.
    if (closed_ || event.dropped()) return;
    if (event.withdrawn) event.text_head = text_head_of(event.pair);
    if (!join_last(event)) {
      bytes_ += event.pair.size();
      pending_.push_back(std::move(event));
    }
    schedule = claim_flush();
  }
  // schedule_ runs after the lock is released, so the callback never runs under the queue's mutex.
  if (schedule) schedule_();
}

std::string EventQueue::take_batch() {
  std::string batch;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    // Producers still wake below: one waiting for space may have been withdrawn meanwhile.
    if (!page_ready_ || held_ || in_flight_ || pending_.empty()) {
      space_.notify_all();
      return batch;
    }
    batch.reserve(std::min(bytes_, batch_bytes_) + 64);
    batch.push_back('[');
    std::size_t taken = 0;
    bool first = true;
    while (!pending_.empty()) {
      auto& next = pending_.front();
      const bool dropped = next.dropped();
      // The first live event is always taken, even one larger than batch_bytes_; withdrawn events
      // are popped without counting toward the limit.
      if (!dropped && !first && taken + next.pair.size() > batch_bytes_) break;
      if (!dropped) {
        if (!first) batch += ',';
        batch += next.pair;
        taken += next.pair.size();
        first = false;
      }
      bytes_ -= next.pair.size();
      pending_.pop_front();
    }
    batch.push_back(']');
    if (first) batch.clear();  // everything that waited was withdrawn
    // Only a batch that carries something is in flight; an empty one leaves the queue free to
    // flush again.
    in_flight_ = !first;
  }
  space_.notify_all();
  return batch;
}

void EventQueue::batch_done(bool held) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    in_flight_ = false;
    held_ = held;
    schedule = claim_flush();
  }
  if (schedule) schedule_();
}

void EventQueue::set_page_ready(bool ready) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    page_ready_ = ready;
    // A batch the old document was given is answered, if at all, by nobody who reads on.
    if (!ready) in_flight_ = false;
    schedule = claim_flush();
  }
  if (schedule) schedule_();
}

void EventQueue::set_held(bool held) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    held_ = held;
    schedule = claim_flush();
  }
  if (schedule) schedule_();
}

void EventQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Producers woken below see closed_ and return without enqueuing.
    pending_.clear();
    bytes_ = 0;
  }
  space_.notify_all();
}

}  // namespace wh
