// Cold start to first paint, memory after load and the bridge round trip of the real window,
// each beside a bare GTK + WebKitGTK window showing the same page, launches interleaved so that
// both see the same display, caches and machine load. Run it through bench/framework/run.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "platform/process.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as in the probe

namespace {
// app and bare are the two executables, page is the folder given to bare, and work holds the probe
// files. runs and trip_runs count launch pairs for start-up and bridge measurement, calls is the
// number of calls per case, settle_ms the wait after first paint before memory is read, and
// timeout_s the limit per launch.
struct Options {
  fs::path app, bare, page, work;
  int runs = 7;
  int trip_runs = 3;
  long calls = 10000;
  int settle_ms = 2000;
  int timeout_s = 60;
};

// label names the probe file and the report lines. args go to the program: the page folder for
// bare, none for app.
struct Program {
  std::string label;
  fs::path path;
  std::vector<std::string> args;
};

// Results of one launch. The optional members stay empty when a launch did not reach that
// measurement, and a non-empty error marks the launch as failed.
struct Launch {
  std::optional<double> paint_ms;  // process start to the first contentful paint
  double fcp_ms = 0;               // the same, on the page's clock from navigation start
  // PSS of the window process and its WebKit helpers, set only by launches with calls == 0.
  std::optional<double> pss_mib;
  double private_mib = 0;
  std::string pss_detail;
  std::map<std::string, double> trip_us;        // command -> median round trip
  std::map<std::string, std::string> trip_cpu;  // command -> CPU time per call, per process
  std::string error;
};

// Nanoseconds from steady_clock's epoch. The value is subtracted from the probe's first-paint
// stamp, so both must come from the same monotonic clock.
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// Rereads the whole file on each call. A file that does not exist yet yields no lines, so the
// polling loop simply waits.
std::vector<std::string> read_lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Fields from /proc/<pid>/stat.
struct ProcInfo {
  int ppid = 0;
  int pgrp = 0;
  long cpu_ticks = 0;  // user + system
  std::string comm;
};

// comm lies between the first '(' and the last ')' because a command name may hold spaces or
// parentheses. After it come state, ppid and pgrp. Fields 6 to 13 are skipped to reach utime and
// stime, fields 14 and 15, counted in clock ticks.
std::optional<ProcInfo> proc_info(const fs::path& dir) {
  std::ifstream in(dir / "stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  const auto open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcInfo info;
  info.comm = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  long skip = 0, user = 0, system = 0;
  rest >> state >> info.ppid >> info.pgrp;
  for (int field = 6; field <= 13; ++field) rest >> skip;
  rest >> user >> system;
  info.cpu_ticks = user + system;
  return info;
}

// The process and all its descendants, by walking parent links over /proc.
std::vector<std::pair<int, ProcInfo>> process_tree(int root) {
  // Takes a snapshot of every numeric /proc entry. A process that exits between listing and
  // reading is skipped, because proc_info then finds no stat line.
  std::map<int, ProcInfo> all;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const auto name = entry.path().filename().string();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    if (auto info = proc_info(entry.path())) all.emplace(std::stoi(name), *info);
  }
  std::vector<std::pair<int, ProcInfo>> tree;
  if (auto it = all.find(root); it != all.end()) tree.emplace_back(root, it->second);
  // Breadth-first: tree grows while it is scanned, so each appended child is later scanned for
  // children of its own. The result is empty if root is gone.
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, info] : all)
      if (info.ppid == tree[i].first) tree.emplace_back(pid, info);
  return tree;
}

struct Memory {
  long pss_kib = 0;
  // private_kib is the sum of Private_Clean and Private_Dirty.
  long private_kib =
      0;  // unshared: unlike PSS, untouched by other programs mapping the same libraries
};

std::optional<Memory> memory_of(int pid) {
  // smaps_rollup holds whole-process totals in kB. The substr drops the label, and stol skips the
  // spaces before the number. Without a Pss line, for example when the process has exited, the
  // result is nullopt.
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory m;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Pss:")) m.pss_kib = std::stol(line.substr(4)), found = true;
    if (line.starts_with("Private_Clean:")) m.private_kib += std::stol(line.substr(14));
    if (line.starts_with("Private_Dirty:")) m.private_kib += std::stol(line.substr(14));
  }
  if (!found) return std::nullopt;
  return m;
}

// Keyed by command name, so processes of the same name, such as several helpers of one kind, add
// into one figure.
std::map<std::string, long> cpu_by_process(int root) {
  std::map<std::string, long> ticks;
  for (const auto& [pid, info] : process_tree(root)) ticks[info.comm] += info.cpu_ticks;
  return ticks;
}

// CPU time of each process over the measured blocks, in microseconds per call.
std::string cpu_per_call(const std::map<std::string, long>& used_ticks, long calls) {
  // The tick length comes from the system tick rate. At 100 ticks a second one tick is 10000 us,
  // so 3 ticks over 10000 calls prints 3.0.
  static const double tick_us = 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::string text;
  for (const auto& [comm, ticks] : used_ticks) {
    std::ostringstream part;
    part.setf(std::ios::fixed);
    part.precision(1);
    part << static_cast<double>(ticks) * tick_us / static_cast<double>(calls);
    text += (text.empty() ? "" : ",") + comm + "=" + part.str();
  }
  return text;
}

// The window process and its WebKit helpers; anything else the page had started (a back end)
// is listed but not counted.
void measure_pss(int root, Launch& launch) {
  long total = 0, unshared = 0;
  for (const auto& [pid, info] : process_tree(root)) {
    const auto m = memory_of(pid);
    if (!m) continue;
    // Only root and processes whose name starts with "WebKit" are summed. The detail shows each
    // process in whole MiB with a leading space, which the report strips.
    const bool counted = pid == root || info.comm.starts_with("WebKit");
    if (counted) total += m->pss_kib, unshared += m->private_kib;
    launch.pss_detail += std::string(counted ? " " : " not counted: ") + info.comm + "=" +
                         std::to_string(m->pss_kib / 1024) + "M";
  }
  launch.pss_mib = static_cast<double>(total) / 1024.0;
  launch.private_mib = static_cast<double>(unshared) / 1024.0;
}

// SIGKILL to the launched process group, then to any descendant that made a group of its own.
void kill_tree(wh::ChildProcess& child) {
  // The tree is gathered before the kill, because once root dies its children are reparented and
  // the ppid walk would no longer find them.
  const int root = static_cast<int>(child.id());
  const auto tree = process_tree(root);
  (void)child.kill();
  // Processes still in the launched group are left to child.kill, and only those in some other
  // group get their own SIGKILL.
  for (const auto& [pid, info] : tree)
    if (info.pgrp != root) ::kill(pid, SIGKILL);
  (void)child.wait();
}

// Runs one program until its probe reports enough for the mode. With calls == 0 that means first
// paint plus the settle time, then memory; otherwise the loop waits for a "done " line. The probe
// path and call count reach the child through environment variables.
Launch launch_once(const Program& program, long calls, const Options& o) {
  Launch launch;
  const fs::path probe = o.work / ("probe-" + program.label + ".txt");
  // Removing the file left by an earlier launch keeps its old lines from being read as new ones.
  fs::remove(probe);
  ::setenv("WRENHAVEN_BENCH_PROBE", probe.c_str(), 1);
  ::setenv("WRENHAVEN_BENCH_CALLS", std::to_string(calls).c_str(), 1);

  // start is taken just before the spawn, so paint_ms includes process creation.
  const auto start = now_ns();
  // The programs' own output goes with their errors, away from the figures.
  auto child = wh::spawn_process({.program = program.path,
                                  .args = program.args,
                                  .stdout_fd = STDERR_FILENO,
                                  .own_process_group = true});
  if (!child) {
    launch.error = "cannot start " + program.path.string() + ": " + child.error();
    return launch;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(o.timeout_s);
  const int root = static_cast<int>(child->id());
  std::optional<Clock::time_point> settled;
  // Per case: the processes' CPU ticks when its current block started, and the sum of its blocks.
  std::map<std::string, std::map<std::string, long>> cpu_at_start, cpu_used;
  std::size_t seen = 0;
  while (true) {
    // Polls every 5 ms and rereads the whole file. seen counts the lines already handled, so each
    // line is acted on once.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto lines = read_lines(probe);
    for (; seen < lines.size(); ++seen) {
      const auto& line = lines[seen];
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      // Only the first first-paint line counts. The line reads: kind, nanosecond stamp, a word,
      // then the page's first contentful paint time.
      if (kind == "first-paint" && !launch.paint_ms) {
        std::int64_t at = 0;
        std::string label;
        words >> at >> label >> launch.fcp_ms;
        launch.paint_ms = static_cast<double>(at - start) / 1e6;
        settled = Clock::now() + std::chrono::milliseconds(o.settle_ms);
      } else if (kind == "start") {
        std::string name;
        words >> name;
        // start and end bracket one block of a case. The difference between the snapshots is added
        // to cpu_used, so repeated blocks sum. A process missing from the start snapshot counts
        // from 0 through the map's default.
        cpu_at_start[name] = cpu_by_process(root);
      } else if (kind == "end") {
        std::string name;
        words >> name;
        for (const auto& [comm, ticks] : cpu_by_process(root))
          cpu_used[name][comm] += ticks - cpu_at_start[name][comm];
      } else if (kind == "round-trip") {
        std::string name, label;
        double value = 0;
        long count = 0;
        // The line reads: kind, name, a word, count, a word, value. Both words land in label and
        // are ignored. count divides the summed CPU ticks of this case.
        words >> name >> label >> count >> label >> value;
        launch.trip_us[name] = value;
        launch.trip_cpu[name] = cpu_per_call(cpu_used[name], count);
      } else if (kind == "error") {
        launch.error = line;
      }
    }
    // Bridge launches end on an exact "done " line with its trailing space. Start launches end
    // once the settle time after first paint has passed, and only they measure memory.
    const bool done = calls > 0 ? std::ranges::find(lines, std::string("done ")) != lines.end()
                                : settled && Clock::now() >= *settled;
    if (!launch.error.empty()) break;
    if (done) {
      if (calls == 0) measure_pss(root, launch);
      break;
    }
    // A failed check is treated like an exit: either way the program is reported as ended early.
    if (auto ended = child->try_wait(); !ended || *ended) {
      launch.error = program.label + " ended early";
      break;
    }
    if (Clock::now() > deadline) {
      launch.error = program.label + " timed out";
      break;
    }
  }
  // Every way out of the loop, success included, kills the tree, since the window would otherwise
  // stay open.
  kill_tree(*child);
  return launch;
}

// Averages the two middle values for an even count and gives 0 for none, for example when every
// pair failed.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string fixed(double v, int digits = 1) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(digits);
  out << v;
  return out.str();
}

// Arguments come in key-value pairs. An unknown key, an odd count, a missing path or runs below 1
// gives nullopt and the usage text. std::stoi and std::stol throw on non-numbers.
std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--app")
      o.app = value;
    else if (key == "--bare")
      o.bare = value;
    else if (key == "--page")
      o.page = value;
    else if (key == "--work")
      o.work = value;
    else if (key == "--runs")
      o.runs = std::stoi(value);
    else if (key == "--trip-runs")
      o.trip_runs = std::stoi(value);
    else if (key == "--calls")
      o.calls = std::stol(value);
    else if (key == "--settle-ms")
      o.settle_ms = std::stoi(value);
    else if (key == "--timeout-s")
      o.timeout_s = std::stoi(value);
    else
      return std::nullopt;
  }
  if ((argc - 1) % 2 || o.app.empty() || o.bare.empty() || o.page.empty() || o.work.empty() ||
      o.runs < 1)
    return std::nullopt;
  return o;
}
}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::cerr << "usage: framework_bench --app BIN --bare BIN --page DIR --work DIR [--runs N] "
                 "[--trip-runs N] [--calls N] [--settle-ms N] [--timeout-s N]\n";
    return 2;
  }
  const auto& o = *options;
  // Index 0 is app and index 1 is bare. pairs and the summaries rely on this order.
  const Program programs[] = {{"app", o.app, {}}, {"bare", o.bare, {o.page.string()}}};
  int failures = 0;

  auto report = [&](const Program& p, const Launch& l, const std::string& what) {
    std::cout << what << " " << p.label;
    if (l.paint_ms)
      std::cout << " paint_ms " << fixed(*l.paint_ms) << " fcp_ms " << fixed(l.fcp_ms);
    if (l.pss_mib)
      std::cout << " pss_mib " << fixed(*l.pss_mib) << " (" << l.pss_detail.substr(1)
                << ") private_mib " << fixed(l.private_mib);
    for (const auto& [name, us] : l.trip_us)
      std::cout << " " << name << "_us " << fixed(us, 2) << " cpu_us/call(" << l.trip_cpu.at(name)
                << ")";
    if (!l.error.empty()) std::cout << " ERROR " << l.error;
    std::cout << std::endl;
    if (!l.error.empty()) ++failures;
  };
  // Launches the pair back to back, alternating who goes first; a failed launch is reported
  // and left out.
  auto pairs = [&](int count, long calls, const std::string& what) {
    std::vector<std::pair<Launch, Launch>> done;
    for (int i = 0; i < count; ++i) {
      Launch launched[2];
      for (int k = 0; k < 2; ++k) {
        // For even i, app goes first; for odd i, bare goes first. Results are stored by program,
        // not by order.
        const int which = (i + k) % 2;
        launched[which] = launch_once(programs[which], calls, o);
        report(programs[which], launched[which], what + " " + std::to_string(i + 1));
      }
      // A pair with any failure is dropped whole, so the two sides stay matched by index for the
      // paired ratios.
      if (launched[0].error.empty() && launched[1].error.empty())
        done.emplace_back(launched[0], launched[1]);
    }
    return done;
  };
  // The medians of each side and the median of the ratios within pairs, which is steadier
  // while the machine's load drifts.
  auto summary = [&](const std::string& title, const std::string& unit, double aim,
                     const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    // Ratios are taken only where the bare value is positive. For example, pairs 120/100, 90/100
    // and 110/100 give a paired ratio of 1.10.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (b[i] > 0) r.push_back(a[i] / b[i]);
    // Pads the title to 28 columns, or with one space if the title is longer.
    std::cout << "  " << title << std::string(title.size() < 28 ? 28 - title.size() : 1, ' ')
              << "app " << fixed(median(a), 2) << " " << unit << ", bare " << fixed(median(b), 2)
              << " " << unit << ", ratio " << fixed(median(b) > 0 ? median(a) / median(b) : 0, 2)
              << ", paired ratio " << fixed(median(r), 2) << " (aim <= " << fixed(aim, 2) << ")\n";
  };
  auto pick = [](const auto& launches, auto field) {
    std::vector<double> values;
    for (const auto& l : launches) values.push_back(field(l));
    return values;
  };

  // One untimed launch of each program. The results are printed but not used.
  for (const auto& p : programs) report(p, launch_once(p, 0, o), "warm-up");
  const auto starts = pairs(o.runs, 0, "start");
  const auto bridges = pairs(o.trip_runs, o.calls, "bridge");

  std::vector<Launch> app_starts, bare_starts, app_trips, bare_trips;
  for (const auto& [a, b] : starts) app_starts.push_back(a), bare_starts.push_back(b);
  for (const auto& [a, b] : bridges) app_trips.push_back(a), bare_trips.push_back(b);
  std::cout << "\nmedians over " << starts.size() << " launch pairs:\n";
  // Dereferencing relies on kept pairs being error-free launches with calls == 0, which reached
  // first paint and had their memory read.
  summary("start to first paint", "ms", 1.2,
          pick(app_starts, [](const Launch& l) { return *l.paint_ms; }),
          pick(bare_starts, [](const Launch& l) { return *l.paint_ms; }));
  summary("PSS after load", "MiB", 1.2,
          pick(app_starts, [](const Launch& l) { return *l.pss_mib; }),
          pick(bare_starts, [](const Launch& l) { return *l.pss_mib; }));
  summary("private memory", "MiB", 1.2,
          pick(app_starts, [](const Launch& l) { return l.private_mib; }),
          pick(bare_starts, [](const Launch& l) { return l.private_mib; }));
  std::cout << "round trips of " << o.calls << " sequential calls a case (median of the blocks"
            << " timed in the page), median over " << bridges.size()
            << " launch pairs (bare: its handler's echo of the same message):\n";
  // bare answers every message with its echo handler, so each app case is compared with bare's
  // "echo" case. at() requires bare's probe to report a case by that name.
  const auto echo = pick(bare_trips, [](const Launch& l) { return l.trip_us.at("echo"); });
  if (!app_trips.empty()) {
    // Case names come from the first app launch. A later launch missing one of them would make
    // at() throw.
    for (const auto& [name, us] : app_trips.front().trip_us)
      summary(name, "us", 1.1, pick(app_trips, [&](const Launch& l) { return l.trip_us.at(name); }),
              echo);
  }
  if (failures) std::cout << failures << " launches failed\n";
  return failures ? 1 : 0;
}
