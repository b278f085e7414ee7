#pragma once
// Events on their way to the page. Any thread pushes; the main loop takes them in batches, so
// that one script evaluation carries many events. Events wait while the page is not listening,
// and only one batch is on its way at a time: the next goes once the page has answered the last,
// so a page that falls behind (a terminal drawing a flood) never has more than one batch in
// flight beside what it asked for.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "command/bridge_types.hpp"

namespace wh {

// The window's queue. Small on purpose: what waits here and the batch on its way are drawn
// before anything typed after them (a Ctrl+C in a flood), and a full queue stops the terminal's
// reader, so the program in it waits. The page draws a flood in pieces of its own, so a batch
// need not be large either: large enough that one batch per round trip keeps up with the page,
// small enough that the main thread's share of each (reading the text out of its JSON) stays
// short, since that thread's stalls stall the page's frames too.
inline constexpr std::size_t kWindowEventQueueBytes = 512 * 1024;
inline constexpr std::size_t kWindowEventBatchBytes = 512 * 1024;

struct TextEvent {
  std::string name, text;
};
// The one event of a batch `[["name","text"]]`, its text unescaped; nothing for any other batch.
std::optional<TextEvent> lone_text_event(std::string_view batch);

class EventQueue {
 public:
  // schedule is called (from the pushing thread) when a flush should be queued on the main loop.
  EventQueue(std::size_t max_bytes, std::size_t batch_bytes, std::function<void()> schedule);

  // One serialised [event, payload] pair. Waits while the queue is full and the page reads it;
  // drops the event once the queue is closed. A text payload joins the one queued just before
  // it when both come from the same sender (the same non-null `withdrawn`) under the same name,
  // up to the batch size, so a stream reaches the page in few, large events. An empty text is
  // a marker of its own and never joins.
  void push(std::string pair, EventWithdrawn withdrawn = {});
  // The same without waiting, for the main thread, which is the one that drains the queue.
  void push_now(std::string pair);
  // The next batch as a JSON array of [event, payload] pairs, or empty when nothing can go now.
  // A batch handed out is in flight until batch_done.
  std::string take_batch();
  // The page has run the last batch; `held` is its answer: it wants a pause.
  void batch_done(bool held);
  void set_page_ready(bool ready);
  // The page asks for a pause while it works through what it has (a terminal drawing a flood):
  // nothing is handed over, and once the queue is full the producers wait.
  void set_held(bool held);
  // Ends the queue: pending and future events are dropped and no producer waits again.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable space_;
  struct Pending {
    std::string pair;
    EventWithdrawn withdrawn;
    std::size_t text_head = 0;  // length of `["name","` when the payload is a non-empty text
    bool dropped() const { return withdrawn && withdrawn->load(std::memory_order_acquire); }
  };
  std::deque<Pending> pending_;
  std::size_t bytes_ = 0;
  const std::size_t max_bytes_, batch_bytes_;
  bool page_ready_ = false, held_ = false, in_flight_ = false, scheduled_ = false, closed_ = false;
  std::function<void()> schedule_;

  void enqueue(std::string pair, EventWithdrawn withdrawn, bool wait);
  bool join_last(Pending& event);
  // Marks a flush scheduled when one may go now; true when the caller must schedule it.
  bool claim_flush();
};

}  // namespace wh
