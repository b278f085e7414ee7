/*
 * Builds the tables of window and web view commands that the page invokes by name. Each entry is a
 * handler that reads or changes the GTK window held in the shared State and answers through its
 * InvokeReply. Handlers check State's window or webview pointer first, because on_destroy clears
 * it, and otherwise give a neutral answer. Drags continue the last button press that the window's
 * signal handlers keep in State, and is_minimized reads the flag those handlers set. Sizes and
 * positions go out multiplied by the GTK scale factor.
 */
#include <optional>

#include "framework/app_state.hpp"

namespace wh {
namespace {
using St = WindowApp::State;

// Matches the exact, case-sensitive edge name, such as "NorthWest". Anything that is not a string,
// or is not one of the eight names, gives no edge, and the resize command turns that into a
// rejection.
std::optional<GdkWindowEdge> edge_for(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  static const std::pair<const char*, GdkWindowEdge> kEdges[] = {
      {"North", GDK_WINDOW_EDGE_NORTH},
      {"South", GDK_WINDOW_EDGE_SOUTH},
      {"West", GDK_WINDOW_EDGE_WEST},
      {"East", GDK_WINDOW_EDGE_EAST},
      {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
      {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST},
      {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST},
      {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST},
  };
  for (const auto& [name, edge] : kEdges)
    if (value.get<std::string>() == name) return edge;
  return std::nullopt;
}

// The press that a drag continues. Once the button is let go there is none: a drag begun then
// (a quick click whose message arrives after the release) would have the window follow the
// pointer until the next click.
struct DragStart {
  int button;
  int x, y;
  guint32 time;
};

// Reads the button and root coordinates from the stored copy of the press, truncating fractions; a
// press with button 3 at root (400.7, 300.2) gives DragStart{3, 400, 300, time}. With no press
// held, no drag can start.
std::optional<DragStart> drag_start(St& st) {
  if (st.last_press == nullptr) return std::nullopt;
  guint button = 1;
  gdouble x = 0, y = 0;
  gdk_event_get_button(st.last_press, &button);
  gdk_event_get_root_coords(st.last_press, &x, &y);
  return DragStart{static_cast<int>(button), static_cast<int>(x), static_cast<int>(y),
                   gdk_event_get_time(st.last_press)};
}

// Converts GTK's logical pixels to device pixels: 800 by 600 at scale 2 gives 1600 by 1200.
Json size_json(int w, int h, int scale) {
  return Json{{"width", w * scale}, {"height", h * scale}};
}

// A null monitor becomes JSON null. Geometry and origin are scaled like the window's, and a
// monitor without a model name gets an empty name.
Json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model ? model : ""},
              {"size", size_json(area.width, area.height, scale)},
              {"position", Json{{"x", area.x * scale}, {"y", area.y * scale}}},
              {"scaleFactor", scale}};
}

}  // namespace

PluginService window_service(St& st) {
  PluginService s;
  // Wraps a window action as a handler that ignores its arguments and resolves with null, even
  // when there is no window to act on.
  auto act = [&st](void (*fn)(GtkWindow*)) {
    return [&st, fn](const Json&, const InvokeReply& r) {
      if (st.window) fn(st.window);
      r.resolve(nullptr);
    };
  };
  // Wraps a query on State as a handler that always resolves with the query's result and never
  // rejects.
  auto answer = [&st](std::function<Json(St&)> fn) {
    return [&st, fn = std::move(fn)](const Json&, const InvokeReply& r) { r.resolve(fn(st)); };
  };
  auto toggle = [](GtkWindow* w) {
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
  };

  // A close request, which the page is asked about; destroy is the page's own close, once it
  // has settled what the user had not saved.
  s["close"] = act([](GtkWindow* w) { gtk_window_close(w); });
  s["destroy"] = [&st](const Json&, const InvokeReply& r) {
    close_window_now(st);
    r.resolve(nullptr);
  };
  s["minimize"] = act(gtk_window_iconify);
  s["maximize"] = act(gtk_window_maximize);
  s["unmaximize"] = act(gtk_window_unmaximize);
  s["toggle_maximize"] = act(toggle);
  s["internal_toggle_maximize"] = act(toggle);
  // Only resolves when no press is held, for example once the button is up, or when the window is
  // gone.
  s["start_dragging"] = [&st](const Json&, const InvokeReply& r) {
    if (const auto d = drag_start(st); st.window && d)
      gtk_window_begin_move_drag(st.window, d->button, d->x, d->y, d->time);
    r.resolve(nullptr);
  };
  s["start_resize_dragging"] = [&st](const Json& args, const InvokeReply& r) {
    // A missing "value" is passed on as a default Json, so it fails edge_for like any other
    // non-string.
    const auto edge = edge_for(args.contains("value") ? args["value"] : Json());
    if (!edge) return r.reject(Json("invalid resize direction"));
    if (const auto d = drag_start(st); st.window && d)
      gtk_window_begin_resize_drag(st.window, *edge, d->button, d->x, d->y, d->time);
    r.resolve(nullptr);
  };

  // Only the one window, labelled "main", is ever listed.
  s["get_all_windows"] = answer([](St&) { return Json::array({"main"}); });
  s["scale_factor"] = answer([](St& st) {
    return Json(st.window ? gtk_widget_get_scale_factor(GTK_WIDGET(st.window)) : 1);
  });
  // Inner and outer position share this lambda, and inner and outer size share the one below, so
  // each pair reports the same numbers; with no window both give 0.
  auto position = [](St& st) {
    int x = 0, y = 0;
    if (st.window) gtk_window_get_position(st.window, &x, &y);
    const int scale = st.window ? gtk_widget_get_scale_factor(GTK_WIDGET(st.window)) : 1;
    return Json{{"x", x * scale}, {"y", y * scale}};
  };
  auto size = [](St& st) {
    int w = 0, h = 0;
    if (st.window) gtk_window_get_size(st.window, &w, &h);
    return size_json(w, h, st.window ? gtk_widget_get_scale_factor(GTK_WIDGET(st.window)) : 1);
  };
  s["inner_position"] = answer(position);
  s["outer_position"] = answer(position);
  s["inner_size"] = answer(size);
  s["outer_size"] = answer(size);
  // Tests one bit of the realised GdkWindow's state. Before the window is realised, or after it is
  // gone, the answer is false.
  auto state_flag = [](GdkWindowState bit) {
    return [bit](St& st) {
      GdkWindow* w = st.window ? gtk_widget_get_window(GTK_WIDGET(st.window)) : nullptr;
      return Json(w != nullptr && (gdk_window_get_state(w) & bit) != 0);
    };
  };
  s["is_fullscreen"] = answer(state_flag(GDK_WINDOW_STATE_FULLSCREEN));
  // Reads the flag that on_window_state keeps from the iconified bit rather than querying GDK
  // here.
  s["is_minimized"] = answer([](St& st) { return Json(st.minimized); });
  s["is_maximized"] =
      answer([](St& st) { return Json(st.window && gtk_window_is_maximized(st.window)); });
  s["is_focused"] =
      answer([](St& st) { return Json(st.window && gtk_window_is_active(st.window)); });
  s["is_decorated"] =
      answer([](St& st) { return Json(st.window && gtk_window_get_decorated(st.window)); });
  s["is_resizable"] =
      answer([](St& st) { return Json(st.window && gtk_window_get_resizable(st.window)); });
  s["is_maximizable"] = answer([](St&) { return Json(true); });
  s["is_minimizable"] = answer([](St&) { return Json(true); });
  s["is_closable"] =
      answer([](St& st) { return Json(st.window && gtk_window_get_deletable(st.window)); });
  s["is_visible"] = answer(
      [](St& st) { return Json(st.window && gtk_widget_get_visible(GTK_WIDGET(st.window))); });
  s["is_enabled"] = answer(
      [](St& st) { return Json(st.window && gtk_widget_get_sensitive(GTK_WIDGET(st.window))); });
  s["is_always_on_top"] = answer([](St&) { return Json(false); });
  s["title"] = answer([](St& st) {
    const char* t = st.window ? gtk_window_get_title(st.window) : nullptr;
    return Json(t ? t : "");
  });
  // Reports the GTK prefer-dark-theme setting, not the window's own appearance.
  s["theme"] = answer([](St&) {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return Json(dark ? "dark" : "light");
  });
  // Yields a default Json instead of a monitor object while the window has no GdkWindow.
  s["current_monitor"] = answer([](St& st) {
    GdkWindow* w = st.window ? gtk_widget_get_window(GTK_WIDGET(st.window)) : nullptr;
    return w ? monitor_json(gdk_display_get_monitor_at_window(gdk_display_get_default(), w))
             : Json();
  });
  s["primary_monitor"] = answer(
      [](St&) { return monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default())); });
  // x and y default to 0 when absent and are passed to GDK as given, with no scale factor applied.
  s["monitor_from_point"] = [](const Json& args, const InvokeReply& r) {
    const int x = args.value("x", 0), y = args.value("y", 0);
    r.resolve(monitor_json(gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y)));
  };
  s["available_monitors"] = answer([](St&) {
    Json list = Json::array();
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return list;
  });
  // Reads the default seat's pointer position as GDK reports it, without the scale factor that the
  // window positions carry.
  s["cursor_position"] = answer([](St&) {
    int x = 0, y = 0;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    return Json{{"x", x}, {"y", y}};
  });
  return s;
}

PluginService webview_service(St& st) {
  PluginService s;
  // A single web view labelled "main" sits in the main window, always reported at origin 0,0.
  s["get_all_webviews"] = [](const Json&, const InvokeReply& r) {
    r.resolve(Json::array({Json{{"label", "main"}, {"windowLabel", "main"}}}));
  };
  s["webview_position"] = [](const Json&, const InvokeReply& r) {
    r.resolve(Json{{"x", 0}, {"y", 0}});
  };
  // The zeroed allocation makes the answer 0 by 0 when there is no web view.
  s["webview_size"] = [&st](const Json&, const InvokeReply& r) {
    GtkAllocation a{};
    if (st.webview) gtk_widget_get_allocation(GTK_WIDGET(st.webview), &a);
    r.resolve(size_json(a.width, a.height,
                        st.webview ? gtk_widget_get_scale_factor(GTK_WIDGET(st.webview)) : 1));
  };
  // Developer tools stay off in this build.
  s["internal_toggle_devtools"] = [](const Json&, const InvokeReply& r) { r.resolve(nullptr); };
  return s;
}

}  // namespace wh
