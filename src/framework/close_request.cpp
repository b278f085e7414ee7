// A close request of the window (its close button in the page, the window manager, a signal)
// asks the page first: it may hold unsaved edits and ask the user about them. The page tells at
// once whether it took the request; it then closes the window itself once the edits are settled,
// or keeps it open. A page that cannot answer (not loaded, crashed, frozen) never keeps the
// window: without an answer within a short bound the window closes.
#include "framework/app_state.hpp"
#include "framework/bridge/script_answer.hpp"

namespace wh {
namespace {
constexpr guint kCloseAnswerBoundMs = 5000;

constexpr char kAskPage[] =
    "!!(window.__WRENHAVEN_INTERNALS__&&window.__WRENHAVEN_INTERNALS__.closeRequested&&"
    "window.__WRENHAVEN_INTERNALS__.closeRequested())";

gboolean on_answer_bound(gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  st.close_answer_bound = 0;
  if (st.log_handler)
    st.log_handler("[wrenhaven] The page did not answer the close request within " +
                   std::to_string(kCloseAnswerBoundMs / 1000) + " s; closing");
  close_window_now(st);
  return G_SOURCE_REMOVE;
}

void on_page_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  const bool taken = answered_true(view, result);
  // The bound passed already, or the window is gone.
  if (st.close_answer_bound == 0) return;
  g_source_remove(st.close_answer_bound);
  st.close_answer_bound = 0;
  if (!taken) close_window_now(st);
}
}  // namespace

gboolean on_close_request(GtkWidget*, GdkEvent*, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.close_confirmed || st.webview == nullptr) {
    st.notify(FrameworkWindowEvent::CloseRequested);
    return FALSE;  // the close goes on
  }
  // Asked again while the page shows its question: the page is asked again, and answers again
  // that it keeps the window (or, frozen since, lets the bound close it).
  if (st.close_answer_bound == 0) {
    st.close_answer_bound = g_timeout_add(kCloseAnswerBoundMs, on_answer_bound, &st);
    webkit_web_view_evaluate_javascript(st.webview, kAskPage, -1, nullptr, nullptr, nullptr,
                                        on_page_answer, &st);
  }
  return TRUE;
}

// The web view asks to close. An automation session that ends is the test driver ending the
// application, not a user: it closes at once. The page's own window.close() is a close request
// like any other.
void on_web_view_close(WebKitWebView* view, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (webkit_web_view_is_controlled_by_automation(view))
    close_window_now(st);
  else if (st.window)
    gtk_window_close(st.window);
}

// Termination by the user's signal (or the session's) is a close request too: the page asks
// about unsaved edits, and the back end and the terminal are not left behind.
gboolean on_terminate_signal(gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.window) gtk_window_close(st.window);
  return G_SOURCE_CONTINUE;
}

void close_window_now(WindowApp::State& st) {
  st.close_confirmed = true;
  if (st.window) gtk_window_close(st.window);
}

void forget_close_request(WindowApp::State& st) {
  if (st.close_answer_bound != 0) g_source_remove(st.close_answer_bound);
  st.close_answer_bound = 0;
}

}  // namespace wh
