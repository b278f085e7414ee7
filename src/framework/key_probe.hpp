#pragma once
// Measurement hook for the keystroke benchmark, built only with the benchmarks (WH_BUILD_BENCH)
// and inert unless WRENHAVEN_KEY_PROBE names a file.
#include <gtk/gtk.h>

namespace wh {

// With WRENHAVEN_KEY_PROBE=<file>: appends one line per key press and release that reaches the
// window, with the wall-clock time (microseconds) at which GTK hands it over, so that the
// benchmark can set it between the key it sent and the page's keydown.
void add_key_probe(GtkWidget* window);

}  // namespace wh
