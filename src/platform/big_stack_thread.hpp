#pragma once
// Runs one function on a thread of its own with a chosen stack size and waits for it.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>

namespace wh {
enum class ThreadFailure { CannotCreate, Failed };

template <typename T>
std::expected<T, ThreadFailure> run_on_thread_with_stack(std::size_t stack_bytes,
                                                          std::function<T()> body);

namespace detail {
// Runs body on a pthread; false from create → CannotCreate.
bool run_pthread(std::size_t stack_bytes, std::function<void()> body);
}  // namespace detail

template <typename T>
std::expected<T, ThreadFailure> run_on_thread_with_stack(std::size_t stack_bytes,
                                                          std::function<T()> body) {
  std::optional<T> result;
  bool failed = false;
  const bool created = detail::run_pthread(stack_bytes, [&] {
    try {
      result.emplace(body());
    } catch (...) {
      failed = true;
    }
  });
  if (!created) return std::unexpected(ThreadFailure::CannotCreate);
  if (failed || !result) return std::unexpected(ThreadFailure::Failed);
  return std::move(*result);
}
}  // namespace wh
