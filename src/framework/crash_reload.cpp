// The page is gone with its web process: load it again, unless it keeps ending at once.
#include "framework/app_state.hpp"
#include "framework/bridge/document_reset.hpp"

namespace wh {
namespace {
// Writes nothing when no log handler is installed.
void log(WindowApp::State& st, const std::string& message) {
  if (st.log_handler) st.log_handler(message);
}
}  // namespace

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  // Reloads continue while at most five ends fall within a sliding one-minute window.
  constexpr gint64 kWindowUs = 60 * G_USEC_PER_SEC;
  constexpr std::size_t kMostReloads = 5;
  auto& st = *static_cast<WindowApp::State*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "exceeded its memory limit"
                        : "was ended";
  const gint64 now = g_get_monotonic_time();
  // Ends older than the window are forgotten before this one is recorded, so the list holds only
  // the last minute. Example: ends at 0, 10, 20, 30 and 40 seconds each reload; a sixth end at 50
  // seconds makes six entries, and the page stays down.
  std::erase_if(st.web_process_ends, [&](gint64 at) { return now - at > kWindowUs; });
  st.web_process_ends.push_back(now);
  forget_pending(st);
  if (st.web_process_ends.size() > kMostReloads) {
    log(st, std::string("[wrenhaven] Web process ") + why +
                "; not reloading the page again: it ended " + std::to_string(kMostReloads + 1) +
                " times within a minute");
    return;
  }
  log(st, std::string("[wrenhaven] Web process ") + why + "; reloading the page");
  webkit_web_view_load_uri(st.webview, st.start_uri.c_str());
}

}  // namespace wh
