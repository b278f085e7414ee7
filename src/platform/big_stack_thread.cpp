/*
 * Runs a callable on a new pthread with a requested stack size and joins that thread before
 * returning.
 */
#include "platform/big_stack_thread.hpp"

#include <pthread.h>

namespace wh::detail {
namespace {
void* trampoline(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}
}  // namespace

// body can be passed by address because the thread is joined before this frame ends. Returns false
// when the attributes, the stack size (for example one below the system minimum) or the thread
// creation fail.
bool run_pthread(std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool ok = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                  pthread_create(&thread, &attr, &trampoline, &body) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_join(thread, nullptr);
  return true;
}
}  // namespace wh::detail
