#include "framework/key_probe.hpp"

#include <cstdlib>
#include <fstream>

namespace wh {
namespace {
std::ofstream& out() {
  static std::ofstream file;
  return file;
}

// Connected before the window's own handler, which passes the key to the web view.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer) {
  const auto at = g_get_real_time();
  out() << (event->type == GDK_KEY_PRESS ? "press " : "release ") << at << ' ' << event->keyval
        << ' ' << event->time << std::endl;
  return FALSE;
}
}  // namespace

void add_key_probe(GtkWidget* window) {
  const char* file = std::getenv("WRENHAVEN_KEY_PROBE");
  if (file == nullptr || *file == '\0') return;
  out().open(file, std::ios::app);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), nullptr);
  g_signal_connect(window, "key-release-event", G_CALLBACK(on_key), nullptr);
}

}  // namespace wh
