#pragma once
// Runs a program to its end and collects everything it writes.
#include <chrono>
#include <expected>
#include <stop_token>
#include <string>
#include <vector>

namespace wh {
// How a run ended.
enum class RunEnd {
  exited,   // by itself
  silent,   // ended after writing nothing for longer than the watch allows
  stopped,  // ended because a stop was requested
};

struct CapturedRun {
  bool success = false;  // exited by itself with code 0
  int exit_code = -1;    // -1 when a signal ended it
  RunEnd end = RunEnd::exited;
  std::string out;
  std::string err;
};

// A bound for a program that may wait on something outside this machine. A watched program
// leads its own process group, and ending it ends the whole group (first asked to end, then
// killed), so helpers it started cannot hold on to the outputs.
struct RunWatch {
  // Ended after this long without a byte on either output; zero: never.
  std::chrono::milliseconds silence{0};
  std::stop_token stop;
  bool active() const { return silence.count() > 0 || stop.stop_possible(); }
};

// Starts `program`, found through PATH, with exactly `args` in `folder`, standard input empty
// and the environment inherited; reads both outputs to their end while waiting for it, with
// no time limit unless `watch` sets one. The error is the system's error text when the program
// cannot be started (a folder that cannot be entered included). `env_set` holds "NAME=value"
// entries that replace or add to the inherited environment.
std::expected<CapturedRun, std::string> run_capture(const std::string& program,
                                                    const std::vector<std::string>& args,
                                                    const std::string& folder,
                                                    const std::vector<std::string>& env_set = {},
                                                    const RunWatch& watch = {});
}  // namespace wh
