#pragma once
// Process-wide state behind a mutex that remembers when a holder left by an exception.
#include <expected>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace wh {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

struct LockError {
  std::string text() const { return kPoisonedLockText; }
};

// "锁错误: " + the lock's text: the answer of every command whose lock is unusable.
inline std::string lock_error_text(const LockError& error) { return "锁错误: " + error.text(); }

template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs f with the value under the lock. A poisoned value is not handed out; an exception
  // leaving f poisons the value and travels on.
  template <typename F>
  auto with(F&& f) -> std::expected<std::invoke_result_t<F, T&>, LockError> {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(LockError{});
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F, T&>>) {
        std::forward<F>(f)(value_);
        return {};
      } else {
        return std::forward<F>(f)(value_);
      }
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace wh
