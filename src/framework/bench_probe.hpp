#pragma once
// Measurement hooks for the window benchmarks, inert unless WRENHAVEN_BENCH_PROBE names a file.
#include <webkit2/webkit2.h>

namespace wh {

// With WRENHAVEN_BENCH_PROBE=<file>: injects a script that reports the page's first contentful
// paint, and, when WRENHAVEN_BENCH_CALLS=<n> is above 0, then makes n sequential bridge calls
// whose arrivals are timestamped here; results are appended to the file. Call it before the
// bridge's own handler is connected, so that the probe sees each message first.
void add_bench_probe(WebKitUserContentManager* content, const char* bridge_handler);

}  // namespace wh
