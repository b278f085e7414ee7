#pragma once
// Runs a program to its end and collects everything it writes.
#include <expected>
#include <string>
#include <vector>

namespace wh {
struct CapturedRun {
  bool success = false;  // exited by itself with code 0
  int exit_code = -1;    // -1 when a signal ended it
  std::string out;
  std::string err;
};

// Starts `program`, found through PATH, with exactly `args` in `folder`, standard input empty
// and the environment inherited; reads both outputs to their end while waiting for it, with
// no time limit. The error is the system's error text when the program cannot be started
// (a folder that cannot be entered included). `env_set` holds "NAME=value" entries that
// replace or add to the inherited environment.
std::expected<CapturedRun, std::string> run_capture(const std::string& program,
                                                    const std::vector<std::string>& args,
                                                    const std::string& folder,
                                                    const std::vector<std::string>& env_set = {});
}  // namespace wh
