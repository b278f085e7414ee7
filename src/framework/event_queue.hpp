#pragma once
// Events on their way to the page. Any thread pushes; the main loop takes them in batches, so
// that one script evaluation carries many events. Events wait while the page is not listening.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace wh {

class EventQueue {
 public:
  // schedule is called (from the pushing thread) when a flush should be queued on the main loop.
  EventQueue(std::size_t max_bytes, std::size_t batch_bytes, std::function<void()> schedule);

  // One serialised [event, payload] pair. Waits while the queue is full and the page reads it;
  // drops the event once the queue is closed.
  void push(std::string pair);
  // The same without waiting, for the main thread, which is the one that drains the queue.
  void push_now(std::string pair);
  // The script for the next batch, or empty when nothing can go now. Also tells whether more
  // remains for another flush.
  std::string take_batch_script(bool& more);
  void set_page_ready(bool ready);
  // Ends the queue: pending and future events are dropped and no producer waits again.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable space_;
  std::deque<std::string> pending_;
  std::size_t bytes_ = 0;
  const std::size_t max_bytes_, batch_bytes_;
  bool page_ready_ = false, scheduled_ = false, closed_ = false;
  std::function<void()> schedule_;

  void enqueue(std::string pair, bool wait);
};

}  // namespace wh
