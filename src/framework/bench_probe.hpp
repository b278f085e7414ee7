#pragma once
// Measurement hooks for the window benchmarks, built only with them (WH_BUILD_BENCH) and inert
// unless WRENHAVEN_BENCH_PROBE names a file.
#include <webkit2/webkit2.h>

namespace wh {

// With WRENHAVEN_BENCH_PROBE=<file>: injects a script that reports the page's first contentful
// paint, and, when WRENHAVEN_BENCH_CALLS=<n> is above 0, then makes n sequential calls of each
// case, timed in the page in blocks: through the bridge's invoke where the page has it, and
// posted straight to the `bridge_handler` message handler. Results are appended to the file.
void add_bench_probe(WebKitUserContentManager* content, const char* bridge_handler);

}  // namespace wh
