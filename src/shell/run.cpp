#include "shell/run.hpp"

#include <cstdio>

#include "platform/big_stack_thread.hpp"
#include "platform/exe_path.hpp"
#include "shell/app_log.hpp"

namespace wh {
namespace {
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

void open_desktop_log() {
  auto exe = current_exe_path();
  if (!exe || !exe->has_parent_path()) return;
  (void)open_log_file(exe->parent_path() / "desktop.log");
}
}  // namespace

int run(int, char**) {
  open_desktop_log();
  app_log("[wrenhaven] Desktop app starting...");

  auto context = run_on_thread_with_stack<int>(kContextStackBytes, [] { return 0; });
  if (!context) {
    if (context.error() == ThreadFailure::CannotCreate) {
      std::fputs("unable to create thread with 8MiB stack\n", stderr);
    } else {
      std::fputs("the generated application context failed during its creation\n", stderr);
    }
    return 101;
  }
  return 0;
}
}  // namespace wh
