/*
 * Starts the desktop process. It opens the log beside the executable, builds the window
 * application with its plugins, and wires the command table, window events and logging into it. It
 * then builds the application context on a large-stack thread and runs the event loop until it
 * quits. Any start-up failure prints a message to standard error and ends with exit code 101.
 */
#include "shell/run.hpp"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "command/dispatch.hpp"
#include "command/off_loop.hpp"
#include "framework/window_app.hpp"
#include "platform/app_log.hpp"
#include "platform/big_stack_thread.hpp"
#include "platform/exe_path.hpp"
#include "shell/command_table.hpp"
#include "shell/create_app_context.hpp"
#include "shell/window_event.hpp"

namespace wh {
namespace {
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Logging is best effort: start-up goes on without a resolvable executable folder, and also when
// the file will not open.
void open_desktop_log() {
  auto exe = current_exe_path();
  if (!exe || !exe->has_parent_path()) return;
  (void)open_log_file(exe->parent_path() / "desktop.log");
}

bool automation_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  return false;
}

// A task for the event loop, from any thread. Idle priority, like the event flush: input and
// redraw go first.
void post_to_loop(std::function<void()> task) {
  // The task is moved to the heap and handed to GLib as a raw pointer. The callback takes
  // ownership back, runs the task once and returns G_SOURCE_REMOVE so the source is not called
  // again.
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
        // Nothing may escape into the main loop: that would end the application.
        try {
          (*task)();
        } catch (...) {
        }
        return G_SOURCE_REMOVE;
      },
      owned.release(), nullptr);
}

int fatal(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  return 101;
}
}  // namespace

int run(int argc, char** argv) {
  open_desktop_log();
  app_log("[wrenhaven] Desktop app starting...");

  auto built = WindowApp::build(argc, argv,
                                FrameworkOptions{.automation = automation_requested(argc, argv)});
  if (!built) return fatal("error while running the application: " + built.error());
  auto& app = **built;
  app.add_opener_plugin(true);
  app.add_dialog_plugin();
  app.add_fs_plugin();

  // Ends before the application: listings still running when the window quits are stopped
  // and joined here, their answers dropped.
  OffLoopWorkers workers(post_to_loop);
  // Every command call gets a copy of this handle. Events go to the window as JSON text, and tasks
  // posted from workers reach the loop through post_to_loop.
  AppHandle handle{[sink = app.event_sink()](const std::string& event, const Json& payload,
                                             const EventWithdrawn& withdrawn) {
                     sink(event, dump_json(payload), withdrawn);
                   },
                   post_to_loop, &workers};
  app.set_command_handler([handle](const InvokeRequest& request, const InvokeReply& reply) {
    CommandCall call{request.command, request.args, request.bytes_payload, handle};
    return dispatch_command(
        command_table(), call,
        Responder{reply.resolve, reply.reject, reply.resolve_json_text, reply.resolve_base64_of});
  });
  app.set_window_event_handler(handle_window_event);
  app.set_log_handler([](const std::string& message) { app_log(message); });

  // The context is built on its own thread with an 8 MiB stack. A thread that cannot start and a
  // build that fails give distinct messages.
  auto context = run_on_thread_with_stack<AppContext>(
      kContextStackBytes, [] { return create_app_context(PageFileTable::embedded()); });
  if (!context) {
    if (context.error() == ThreadFailure::CannotCreate)
      return fatal("unable to create thread with 8MiB stack");
    return fatal("the generated application context failed during its creation");
  }

  if (auto ran = app.run(std::move(*context)); !ran)
    return fatal("error while running the application: " + ran.error());
  return 0;
}
}  // namespace wh
