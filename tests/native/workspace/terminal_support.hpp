#pragma once
// What the terminal tests share: a fake application handle that records events, waiting for
// conditions with generous deadlines, and looks at processes, threads and descriptors.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command/command.hpp"

namespace wh::test {

inline constexpr auto kDeadline = std::chrono::seconds(30);

// Polls until pred holds or the deadline passes; the last answer of pred.
inline bool eventually(const std::function<bool()>& pred,
                       std::chrono::steady_clock::duration deadline = kDeadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= until) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Records every "terminal-output" payload; kept alive by the readers that emit into it.
class EventLog {
 public:
  static std::shared_ptr<EventLog> make() { return std::make_shared<EventLog>(); }

  static AppHandle handle(const std::shared_ptr<EventLog>& log) {
    return AppHandle{
        [log](const std::string& event, const Json& payload, const EventWithdrawn& withdrawn) {
          std::lock_guard lock(log->mutex_);
          log->withdrawn_ = withdrawn;
          log->events_.push_back(event == "terminal-output" && payload.is_string()
                                     ? payload.get<std::string>()
                                     : "<unexpected " + event + ">");
          log->changed_.notify_all();
        }};
  }

  // What the last event said would withdraw it.
  EventWithdrawn last_withdrawn() {
    std::lock_guard lock(mutex_);
    return withdrawn_;
  }

  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  // All payloads from event number from on, joined.
  std::string text(std::size_t from = 0) {
    std::lock_guard lock(mutex_);
    std::string joined;
    for (std::size_t i = from; i < events_.size(); ++i) joined += events_[i];
    return joined;
  }
  std::size_t count_of(const std::string& payload, std::size_t from = 0) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (std::size_t i = from; i < events_.size(); ++i) n += events_[i] == payload;
    return n;
  }
  // Waits until pred holds for the events so far; pred runs under the log's lock.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return pred(events_); });
  }
  bool wait_for_text(const std::string& part, std::size_t from = 0) {
    return wait_until([&](const std::vector<std::string>& events) {
      return joined(events, from).find(part) != std::string::npos;
    });
  }
  // For predicates, which run under the log's lock and must not call back into it.
  static std::string joined(const std::vector<std::string>& events, std::size_t from = 0) {
    std::string text;
    for (std::size_t i = from; i < events.size(); ++i) text += events[i];
    return text;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  EventWithdrawn withdrawn_;
};

inline std::size_t entries_in(const char* folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}
inline std::size_t open_descriptors() {
  return entries_in("/proc/self/fd");
}
inline std::size_t live_threads() {
  return entries_in("/proc/self/task");
}

// Neither running nor a zombie: gone, or a zombie whose parent is not us and that we cannot
// reap (an orphan in a container whose first process does not reap).
inline bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  if (state != 'Z' && state != 'X') return false;
  const auto rest = line.substr(close + 4);
  const pid_t parent = static_cast<pid_t>(std::stol(rest));
  return parent != ::getpid();
}

// The first number that follows marker in text and is followed by end, or -1.
inline long number_after(const std::string& text, const std::string& marker, char end = ':') {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    std::size_t stop = start;
    while (stop < text.size() && text[stop] >= '0' && text[stop] <= '9') ++stop;
    if (stop > start && stop < text.size() && text[stop] == end) {
      return std::stol(text.substr(start, stop - start));
    }
  }
  return -1;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace wh::test
