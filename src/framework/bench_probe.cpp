/*
 * When the environment names an output file, injects a page script that reports the first
 * contentful paint and then times blocks of bridge calls. It also registers a script-message
 * handler that writes each report to that file. The paint message is answered with the number of
 * calls to make. Each end message adds one block's microseconds per call under its case, and a
 * report message writes that case's median and mean. All of this shares one process-wide Probe,
 * opened by add_bench_probe before any message can arrive.
 */
#include "framework/bench_probe.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace wh {
namespace {
// Reports the first contentful paint, then (when asked) times sequential calls. Each block of
// calls is timed in the page around the awaited calls: small calls go through the web process's
// extension and never reach a handler of the window's, and a block lasts long enough that the
// page clock's coarse steps do not count. The cases take turns in blocks, so that a page still
// settling or a machine whose load drifts weighs on all of them alike; the bare window fills
// the same turns with its echo of the same message.
constexpr const char* kProbeScript = R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var bench = handlers && handlers.wrenhaven_bench;
  var bridge = handlers && handlers[BRIDGE];
  if (!bench || !bridge) return;
  var kBlocks = 10;
  function send(kind, name, at, calls) {
    return bench.postMessage({ kind: kind, name: name || '', at: at || 0, calls: calls || 0 });
  }
  function pause(ms) { return new Promise(function (done) { setTimeout(done, ms); }); }
  async function repeat(call, n) { for (var i = 0; i < n; i++) await call(); }
  // The message the bridge posts for path_exists where it has no extension to take it.
  var text = '{"cmd":"path_exists","side":false,"args":{"path":"/"}}';
  function posted() { return bridge.postMessage(text); }
  async function roundTrips(calls) {
    var internals = window.__WRENHAVEN_INTERNALS__;
    var cases = internals
      ? [['plugin:app|version', {}], ['path_exists', { path: '/' }]].map(function (c) {
          return { name: c[0], call: function () { return internals.invoke(c[0], c[1]); } };
        }).concat([{ name: 'script-message:path_exists', call: posted }])
      : [1, 2, 3].map(function () { return { name: 'echo', call: posted }; });
    var block = Math.ceil(calls / kBlocks);
    try {
      for (var c of cases) await repeat(c.call, 500);
      for (var b = 0; b < kBlocks; b++) {
        for (var c of cases) {
          await send('start', c.name);
          await pause(30);  // lets the runner read the processes' CPU time at rest
          var t = performance.now();
          await repeat(c.call, block);
          var spent = performance.now() - t;
          await send('end', c.name, (spent * 1000) / block, block);
          await pause(30);
        }
      }
      for (var c of cases) await send('report', c.name);
      await send('done');
    } catch (e) {
      await send('error', String(e));
    }
  }
  new PerformanceObserver(function (list, observer) {
    var entry = list.getEntriesByName('first-contentful-paint')[0];
    if (!entry) return;
    observer.disconnect();
    send('paint', '', entry.startTime).then(function (calls) {
      // The page's own start-up work is over by then.
      if (calls > 0) setTimeout(function () { roundTrips(calls); }, 3000);
    });
  }).observe({ type: 'paint', buffered: true });
})();)JS";

// calls is what the paint message is answered with; 0 means the page makes no timed calls.
struct Probe {
  std::ofstream out;
  double calls = 0;
  std::map<std::string, std::vector<double>> blocks;  // case -> each block's µs per call
  std::map<std::string, long> counted;                // case -> calls in its blocks
};

// The function-local static is built on first use and lasts for the rest of the process.
Probe& probe() {
  static Probe p;
  return p;
}

// Steady-clock nanoseconds are only meaningful next to other readings from the same run.
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The median and the mean of the blocks' round trips.
void write_round_trips(Probe& p, const std::string& name) {
  // The blocks are copied because they are sorted below. operator[] creates an empty entry for a
  // name never seen, which then takes the error line.
  auto blocks = p.blocks[name];
  if (blocks.empty()) {
    p.out << "error no calls recorded for " << name << std::endl;
    return;
  }
  std::ranges::sort(blocks);
  const auto n = blocks.size();
  // The median takes the middle value, or the mean of the two middle values. For example,
  // {4,1,3,2} sorts to {1,2,3,4} with n=4, giving (2+3)/2 = 2.5, while {3,1,2} gives blocks[1] =
  // 2.
  const double median = n % 2 ? blocks[n / 2] : (blocks[n / 2 - 1] + blocks[n / 2]) / 2;
  double sum = 0;
  for (auto b : blocks) sum += b;
  p.out << "round-trip " << name << " calls " << p.counted[name] << " median_us " << median
        << " mean_us " << sum / static_cast<double>(n) << " blocks " << n << std::endl;
}

gboolean on_bench_message(WebKitUserContentManager*, JSCValue* value,
                          WebKitScriptMessageReply* reply, gpointer) {
  const auto now = now_ns();
  auto& p = probe();
  // The JSON text comes back from JSC as g_malloc'd memory and may be null, which is read as
  // "null" below.
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_json(value, 0), &g_free);
  // With the third argument false, malformed text gives a non-object instead of throwing, so kind
  // and name stay empty and the last branch logs them.
  const auto message = Json::parse(text ? text.get() : "null", nullptr, false);
  const auto kind = message.is_object() ? message.value("kind", std::string()) : std::string();
  const auto name = message.is_object() ? message.value("name", std::string()) : std::string();
  double answer = 0;
  if (kind == "paint") {
    p.out << "first-paint " << now << " fcp_ms " << message.value("at", 0.0) << std::endl;
    answer = p.calls;
  } else if (kind == "start") {
    p.out << "start " << name << std::endl;
  } else if (kind == "end") {
    // Here at is the page's microseconds per call for one block: spent milliseconds times 1000
    // divided by the block's size.
    p.blocks[name].push_back(message.value("at", 0.0));
    // Summing per case makes the report's calls the total over all blocks, for example 10 blocks
    // of 100 giving 1000.
    p.counted[name] += message.value("calls", 0L);
    p.out << "end " << name << std::endl;
  } else if (kind == "report") {
    write_round_trips(p, name);
  } else {
    p.out << kind << " " << name << std::endl;
  }
  // Every message gets a numeric reply because the page awaits each send before going on. Only the
  // paint message's reply is nonzero.
  JSCValue* result = jsc_value_new_number(jsc_value_get_context(value), answer);
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}
}  // namespace

void add_bench_probe(WebKitUserContentManager* content, const char* bridge_handler) {
  // Unset or empty means no script and no handler are added, and the page is left as it is.
  const char* file = std::getenv("WRENHAVEN_BENCH_PROBE");
  if (file == nullptr || *file == '\0') return;
  auto& p = probe();
  // Opening in append mode lets repeated runs accumulate in one file.
  p.out.open(file, std::ios::app);
  if (const char* calls = std::getenv("WRENHAVEN_BENCH_CALLS"))
    p.calls = std::max(0.0, std::atof(calls));

  std::string script = kProbeScript;
  std::string quoted(1, '\'');
  quoted.append(bridge_handler).push_back('\'');
  // The handler's name, in single quotes, replaces the six-letter BRIDGE placeholder, so the
  // script reads handlers['name'].
  script.replace(script.find("BRIDGE"), 6, quoted);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  // Registering with reply makes postMessage return a promise for the number the handler sends
  // back.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "wrenhaven_bench",
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::wrenhaven_bench",
                   G_CALLBACK(on_bench_message), nullptr);
}

}  // namespace wh
