// Throughput of terminal output: a program prints a file of mixed ASCII and Chinese text on a
// pty, and forward_terminal_output turns it into events for an emit that counts them, or that
// also serialises them into 512 KiB batches the way the window's event queue does. Beside it
// the same bytes read raw from the pty, and from a pipe with and without the same forwarding.
// Runs are interleaved so that every way sees the same cache and machine load.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.hpp"
#include "platform/pty.hpp"
#include "platform/utf8.hpp"
#include "workspace/terminal.hpp"

extern char** environ;
namespace fs = std::filesystem;

namespace {
struct Options {
  std::size_t mb = 100;
  int runs = 5;
};

struct Tally {
  std::size_t bytes = 0;   // payload bytes the page would get
  std::size_t events = 0;  // events, the end marker included
};

// What one way of reading measured.
struct Figure {
  double seconds;
  Tally tally;
};

using Clock = std::chrono::steady_clock;

std::string make_text(std::size_t bytes) {
  // 80 columns of build-log-like output with Chinese in it, so that reads split characters.
  const std::string lines[] = {
      "[INFO] 编译 src/workspace/terminal_output.cpp ... 完成 (0.42 s)\n",
      "warning: unused variable 'x' in function 'main' at line 128, column 17\n",
      "测试通过: 终端输出按顺序到达，没有丢失字符，也没有替换字符。\n",
      "  1234 | for (std::size_t i = 0; i < n; ++i) total += values[i];\n",
  };
  std::string text;
  text.reserve(bytes + 128);
  for (std::size_t i = 0; text.size() < bytes; ++i) text += lines[i % 4];
  text.resize(bytes);
  text.resize(wh::utf8_complete_prefix(text));  // ends on a whole character
  return text;
}

// The counting emit, or the batching one: each payload serialised and appended to a batch
// that is handed on (here: dropped) once it holds 512 KiB.
wh::AppHandle counting_emit(Tally& tally, bool serialise) {
  auto batch = std::make_shared<std::string>();
  auto lock = std::make_shared<std::mutex>();
  return wh::AppHandle{[&tally, serialise, batch, lock](const std::string&, const wh::Json& payload,
                                                        const wh::EventWithdrawn&) {
    const auto& text = payload.get_ref<const std::string&>();
    tally.bytes += text.size();
    ++tally.events;
    if (!serialise) return;
    std::lock_guard guard(*lock);
    *batch += wh::dump_json(payload);
    *batch += ',';
    if (batch->size() >= 512 * 1024) batch->clear();
  }};
}

Figure forward(wh::PtyReader reader, bool serialise) {
  Tally tally;
  const auto start = Clock::now();
  std::thread reading(wh::forward_terminal_output, counting_emit(tally, serialise),
                      std::move(reader), std::make_shared<const wh::TerminalOutputGate>());
  reading.join();
  return {std::chrono::duration<double>(Clock::now() - start).count(), tally};
}

Figure read_raw(wh::PtyReader reader) {
  Tally tally;
  std::array<char, 4096> buffer;
  const auto start = Clock::now();
  for (;;) {
    const auto got = reader.read(buffer.data(), buffer.size());
    if (got.status != wh::PtyReadStatus::Data) break;
    tally.bytes += got.size;
    ++tally.events;
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), tally};
}

// cat on a fresh pty (50 rows by 200 columns, the line discipline as a shell has it).
struct PtyRun {
  wh::PtyChild child;
  wh::PtyReader reader;
};
PtyRun cat_on_pty(const fs::path& file) {
  auto pair = wh::open_pty(50, 200);
  if (!pair) throw std::runtime_error(pair.error());
  auto child = wh::spawn_in_pty(pair->slave, {"cat", {file.string()}, std::nullopt, {}});
  if (!child) throw std::runtime_error(child.error());
  pair->slave = wh::PtySlave();
  auto reader = pair->master.try_clone_reader();
  if (!reader) throw std::runtime_error(reader.error());
  return {std::move(*child), std::move(*reader)};
}

// cat writing into a pipe.
struct PipeRun {
  pid_t pid;
  wh::PtyReader reader;
};
PipeRun cat_on_pipe(const fs::path& file) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  const std::string path = file.string();
  char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (error != 0) throw std::runtime_error("spawn cat");
  auto reader = wh::PtyReader::from_fd(wh::UniqueFd(ends[0]));
  if (!reader) throw std::runtime_error(reader.error());
  return {pid, std::move(*reader)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 < argc && arg == "--mb") {
      options.mb = std::stoul(argv[++i]);
    } else if (i + 1 < argc && arg == "--runs") {
      options.runs = std::stoi(argv[++i]);
    } else {
      std::cerr << "usage: terminal_bench [--mb N] [--runs N]\n";
      return false;
    }
  }
  return options.mb > 0 && options.runs > 0;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return 2;
  const fs::path folder =
      fs::temp_directory_path() / ("wh-terminal-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "output.txt";
  const std::string text = make_text(options.mb * 1000 * 1000);
  const std::size_t bytes = text.size();
  std::ofstream(file, std::ios::binary) << text;

  struct Way {
    const char* name;
    std::vector<double> seconds;
    Tally tally;
  };
  std::vector<Way> ways = {{"pty -> forward -> counting emit", {}, {}},
                           {"pty -> forward -> batching emit", {}, {}},
                           {"pty, raw 4096-byte reads", {}, {}},
                           {"pipe -> forward -> counting emit", {}, {}},
                           {"pipe, raw 4096-byte reads", {}, {}}};
  for (int run = 0; run < options.runs; ++run) {
    for (std::size_t w = 0; w < ways.size(); ++w) {
      Figure figure{};
      if (w < 3) {
        auto pty = cat_on_pty(file);
        figure = w == 2 ? read_raw(std::move(pty.reader)) : forward(std::move(pty.reader), w == 1);
        pty.child.wait();
      } else {
        auto pipe = cat_on_pipe(file);
        figure = w == 4 ? read_raw(std::move(pipe.reader)) : forward(std::move(pipe.reader), false);
        int status = 0;
        ::waitpid(pipe.pid, &status, 0);
      }
      ways[w].seconds.push_back(figure.seconds);
      ways[w].tally = figure.tally;
    }
  }
  fs::remove_all(folder);

  std::printf("%zu MB of text (%d runs, median), MB = 10^6 bytes of the file\n", options.mb,
              options.runs);
  for (const auto& way : ways) {
    const double s = median(way.seconds);
    std::printf("  %-34s %8.1f MB/s  %7.3f s  %9zu events  %11zu bytes out\n", way.name,
                static_cast<double>(bytes) / 1e6 / s, s, way.tally.events, way.tally.bytes);
  }
  return 0;
}
