#include "framework/web_extension/freed_memory_hold.hpp"

#include <dlfcn.h>
#include <glib.h>
#include <algorithm>

namespace wh {
namespace {

using Switch = void (*)();

// The allocator's own pause for its scavenger, counted: each suspend is matched by one resume.
// Suspending waits for a running pass to end, so it is called from a thread of our own.
struct Scavenger {
  Switch suspend = reinterpret_cast<Switch>(dlsym(RTLD_DEFAULT, "pas_scavenger_suspend"));
  Switch resume = reinterpret_cast<Switch>(dlsym(RTLD_DEFAULT, "pas_scavenger_resume"));
  bool usable() const { return suspend != nullptr && resume != nullptr; }
};

// Static storage without destructors: the thread may still wait when the process exits.
GMutex lock;
GCond changed;
gint64 held_until = 0;  // monotonic µs; guarded by `lock`
bool started = false;   // guarded by `lock`

gpointer hold_while_leased(gpointer data) {
  const auto* scavenger = static_cast<const Scavenger*>(data);
  g_mutex_lock(&lock);
  for (;;) {
    while (held_until <= g_get_monotonic_time()) g_cond_wait(&changed, &lock);
    g_mutex_unlock(&lock);
    scavenger->suspend();
    g_mutex_lock(&lock);
    while (g_get_monotonic_time() < held_until) g_cond_wait_until(&changed, &lock, held_until);
    g_mutex_unlock(&lock);
    scavenger->resume();
    g_mutex_lock(&lock);
  }
  return nullptr;
}

}  // namespace

void hold_freed_memory(std::chrono::milliseconds lease) {
  static const Scavenger scavenger;
  if (!scavenger.usable() || lease.count() <= 0) return;
  const gint64 until =
      g_get_monotonic_time() + std::min<gint64>(lease.count(), 10'000) * G_TIME_SPAN_MILLISECOND;
  g_mutex_lock(&lock);
  if (until > held_until) held_until = until;
  if (!started) {
    started = true;
    g_thread_unref(
        g_thread_new("wh-memory-hold", hold_while_leased, const_cast<Scavenger*>(&scavenger)));
  }
  g_cond_signal(&changed);
  g_mutex_unlock(&lock);
}

}  // namespace wh
