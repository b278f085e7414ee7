#pragma once
// Our window framework: one frameless GTK window whose web view shows the embedded page, a
// bridge for named commands and plug-in services, and events from native code to the page.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "command/bridge_types.hpp"
#include "framework/app_context.hpp"
#include "framework/bridge/invoke.hpp"
#include "platform/json.hpp"

namespace wh {

enum class FrameworkWindowEvent {
  CloseRequested,
  Resized,
  Moved,
  Focused,
  ScaleChanged,
  Destroyed
};
using WindowEventHandler = std::function<void(FrameworkWindowEvent)>;
// Receives the framework's own log lines (a crashed web process, for one).
using LogHandler = std::function<void(const std::string& message)>;

// Thread-safe: sends one event with a JSON payload (already serialised) to the page; once
// `withdrawn` (may be null) is set, the event is dropped if it has not reached the page yet.
using EventSink = std::function<void(const std::string& event, const std::string& payload_json,
                                     const EventWithdrawn& withdrawn)>;

struct FrameworkOptions {
  bool automation = false;  // let WebKitWebDriver drive the main web view
};

class WindowApp {
 public:
  struct State;
  ~WindowApp();
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  // Initialises GTK; fails when there is no display.
  static std::expected<std::unique_ptr<WindowApp>, std::string> build(int& argc, char**& argv,
                                                                      FrameworkOptions options);

  void add_opener_plugin(bool open_link_clicks);
  void add_dialog_plugin();
  void add_fs_plugin();  // no folder watch
  void set_command_handler(InvokeHandler handler);
  void set_window_event_handler(WindowEventHandler handler);
  void set_log_handler(LogHandler handler);
  EventSink event_sink();

  // Creates the window from the context and runs the event loop until it closes.
  std::expected<void, std::string> run(AppContext context);

 private:
  struct Key {};  // only build() constructs

 public:
  explicit WindowApp(Key);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace wh
