// The window's own signals: the press a drag continues, its size, focus and state, its end.
#include "framework/app_state.hpp"

namespace wh {

// Keeps a private copy of the latest press for drag_start, freeing the one before. Returning FALSE
// lets other handlers still receive the press.
gboolean on_button_press(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.last_press) gdk_event_free(st.last_press);
  st.last_press = gdk_event_copy(event);
  return FALSE;
}

// Dropping the press on release means a drag request that arrives later finds nothing to continue.
gboolean on_button_release(GtkWidget*, GdkEvent*, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.last_press) gdk_event_free(st.last_press);
  st.last_press = nullptr;
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WindowApp::State*>(data)->notify(FrameworkWindowEvent::Resized);
  return FALSE;
}

gboolean on_focus(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WindowApp::State*>(data)->notify(FrameworkWindowEvent::Focused);
  return FALSE;
}

// Caches whether the window is iconified, which is what is_minimized answers.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<WindowApp::State*>(data)->minimized =
      (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

// Listeners hear Destroyed and the event channel closes before the window pointer is cleared, so
// the services see no window afterwards; gtk_main_quit then ends the loop that run() is waiting
// in.
void on_destroy(GtkWidget*, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  forget_close_request(st);
  st.notify(FrameworkWindowEvent::Destroyed);
  st.events->close();
  st.window = nullptr;
  gtk_main_quit();
}

}  // namespace wh
