// Keeps the engine's allocator from handing freed memory back to the system while the page is
// busy. Its scavenger gives free pages back in bursts of 40 to 140 ms after each collection; the
// page then takes them again at a page fault each, and a frame drawn meanwhile takes two to four
// times as long. The hold ends 2 s after the page's thread goes quiet, so the memory goes back
// once the page is at rest.
// Measured on WebKitGTK 2.50.6, bench/engine-tuning, 8 interleaved on/off pairs, medians (on /
// off): bench/chat streaming 3.0 / 3.8 s, longest frame gap 92 / 116 ms (load 1.5); at load 36
// to 59, 11.9 / 31.3 s and 334 / 582 ms; bench/terminal-panel 10 MB of random bytes parsed in
// 6.8 / 22.0 s, longest frame gap 129 / 260 ms (load 34 to 14).
// Remove once the allocator's private pause is gone (the hold then does nothing) or an A/B on a
// newer engine shows no gain beyond the spread of its pairs.
#include <dlfcn.h>
#include <glib.h>
#include <pthread.h>
#include <time.h>

#include "framework/web_extension/engine_tuning/engine_tuning.hpp"

namespace wh::engine_tuning {
namespace {

using Switch = void (*)();

// The allocator's own pause for its scavenger, counted: each suspend is matched by one resume.
// Suspending waits for a running pass to end, so it is called from a thread of our own.
struct Scavenger {
  Switch suspend = reinterpret_cast<Switch>(dlsym(RTLD_DEFAULT, "pas_scavenger_suspend"));
  Switch resume = reinterpret_cast<Switch>(dlsym(RTLD_DEFAULT, "pas_scavenger_resume"));
  bool usable() const { return suspend != nullptr && resume != nullptr; }
};

// Busy: the page's thread ran for at least half of a look's interval.
constexpr gint64 kLookEvery = 100 * G_TIME_SPAN_MILLISECOND;
constexpr gint64 kHoldAfterBusy = 2 * G_TIME_SPAN_SECOND;
// Start-up is over at the first quiet 300 ms: the page's loading is one busy spell of a few
// seconds that allocates for good, and holding through it only kept some 35 MiB more after the
// first paint (bench/framework).
constexpr gint64 kStartUpOverAfterQuiet = 300 * G_TIME_SPAN_MILLISECOND;

struct Watch {
  Scavenger scavenger;
  clockid_t page_thread;  // its CPU time
};

gint64 cpu_us(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return gint64{now.tv_sec} * G_TIME_SPAN_SECOND + now.tv_nsec / 1000;
}

gpointer hold_while_busy(gpointer data) {
  const auto* watch = static_cast<const Watch*>(data);
  bool held = false;
  bool started_up = false;
  gint64 wall = g_get_monotonic_time();
  gint64 busy_at = wall;
  gint64 cpu = cpu_us(watch->page_thread);
  for (;;) {
    g_usleep(kLookEvery);
    const gint64 wall_now = g_get_monotonic_time();
    const gint64 cpu_now = cpu_us(watch->page_thread);
    if (2 * (cpu_now - cpu) >= wall_now - wall) busy_at = wall_now;
    wall = wall_now;
    cpu = cpu_now;
    if (!started_up) {
      started_up = wall_now - busy_at >= kStartUpOverAfterQuiet;
      continue;
    }
    const bool want = wall_now - busy_at < kHoldAfterBusy;
    if (want != held) {
      (want ? watch->scavenger.suspend : watch->scavenger.resume)();
      held = want;
    }
  }
  return nullptr;
}

}  // namespace

void hold_freed_memory_while_busy() {
  // Plain data, so nothing is torn down under the thread when the process exits.
  static Watch watch;
  static bool started = false;
  if (started || !piece_on("freed-memory-hold")) return;
  started = true;
  if (!watch.scavenger.usable() || pthread_getcpuclockid(pthread_self(), &watch.page_thread) != 0)
    return;
  g_thread_unref(g_thread_new("wh-memory-hold", hold_while_busy, &watch));
}

}  // namespace wh::engine_tuning
