// git_status on a large repository with many changes, timed beside git itself started the
// same way, runs interleaved so that both see the same cache and machine load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/run_capture.hpp"
#include "workspace/git_run.hpp"
#include "workspace/git_status.hpp"

namespace fs = std::filesystem;

namespace {
// files is the number of committed files. changes is split among untracked, deleted, staged and
// work-tree changes. runs is the number of timed pairs, and keep leaves the repository on disk.
struct Options {
  int files = 20000;
  int changes = 2000;
  int runs = 30;
  bool keep = false;
};

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs git in repo through run_git and prints its error text when it fails.
bool git_ok(const std::vector<std::string>& args, const fs::path& repo) {
  auto out = wh::run_git(args, repo.string());
  if (!out) std::cerr << out.error() << "\n";
  return out.has_value();
}

// A hundred files go in each folder, and names contain a space. For example, i = 1234 gives
// dir12/file 1234.txt.
fs::path file_path(const fs::path& repo, int i) {
  return repo / ("dir" + std::to_string(i / 100)) / ("file " + std::to_string(i) + ".txt");
}

// `files` committed files; then a quarter of `changes` untracked files, an eighth deleted,
// a quarter changed and staged, the rest changed in the work tree.
bool make_repository(const fs::path& repo, const Options& o) {
  for (int i = 0; i < o.files; ++i) {
    const auto path = file_path(repo, i);
    if (i % 100 == 0) fs::create_directories(path.parent_path());
    write_text(path, "file " + std::to_string(i) + "\nsecond line\nthird line\n");
  }
  if (!git_ok({"init", "-q", "-b", "main", "."}, repo) || !git_ok({"add", "-A"}, repo) ||
      !git_ok({"-c", "user.name=Bench", "-c", "user.email=bench@example.com", "commit", "-q", "-m",
               "base"},
              repo)) {
    return false;
  }
  // For example, 2000 changes give 500 untracked, 250 deleted and 500 staged files, leaving 750
  // changed only in the work tree.
  const int untracked = o.changes / 4, deleted = o.changes / 8, staged = o.changes / 4;
  // step spreads the tracked changes across the files. With 20000 files and 1500 changes it is 13,
  // touching files 0, 13, 26 and so on. std::max keeps it at least 1, and i % o.files wraps
  // around.
  const int step = std::max(1, o.files / (o.changes - untracked));
  std::vector<std::string> to_stage{"add", "--"};
  for (int n = 0, i = 0; n < o.changes - untracked; ++n, i += step) {
    const auto path = file_path(repo, i % o.files);
    // The first deleted picks are removed, the next staged are rewritten and queued for git add,
    // and the rest are only rewritten.
    if (n < deleted) {
      fs::remove(path);
      continue;
    }
    write_text(path, "changed\n");
    if (n < deleted + staged) to_stage.push_back(fs::relative(path, repo).string());
  }
  // Untracked files go round-robin into the existing folders, ceil(files / 100) of them, for
  // example 200.
  const int folders = (o.files + 99) / 100;
  for (int n = 0; n < untracked; ++n) {
    write_text(repo / ("dir" + std::to_string(n % folders)) / ("new " + std::to_string(n) + ".txt"),
               "new\n");
  }
  return git_ok(to_stage, repo);
}

struct Figures {
  double median, mean, min;
};

// Returns the upper-middle median, the mean and the minimum. runs >= 1 keeps the vector non-empty.
Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  return {ms[ms.size() / 2], sum / static_cast<double>(ms.size()), ms.front()};
}

void print(const char* name, const Figures& f) {
  std::printf("%-40s median %8.2f ms  mean %8.2f ms  min %8.2f ms\n", name, f.median, f.mean,
              f.min);
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&] { return i + 1 < argc ? std::stoi(argv[++i]) : 0; };
    if (arg == "--files") {
      o.files = value();
    } else if (arg == "--changes") {
      o.changes = value();
    } else if (arg == "--runs") {
      o.runs = value();
    } else if (arg == "--keep") {
      o.keep = true;
    } else {
      std::cerr << "usage: git_status_bench [--files N] [--changes N] [--runs N] [--keep]\n";
      return 2;
    }
  }
  if (o.files < 1 || o.changes < 4 || o.changes > o.files || o.runs < 1) {
    std::cerr << "need files >= changes >= 4 and runs >= 1\n";
    return 2;
  }

  const auto repo =
      fs::temp_directory_path() / ("wh-git-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(repo);
  std::printf("repository %s: %d files, %d changes\n", repo.c_str(), o.files, o.changes);
  if (!make_repository(repo, o)) return 1;

  const std::vector<std::string> args = {"status", "--porcelain=v2", "--branch"};
  auto status = wh::git_status(repo.string());
  if (!status) {
    std::cerr << status.error() << "\n";
    return 1;
  }
  std::printf("git_status lists %zu files\n", status->files.size());

  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  // Three untimed rounds of each warm the caches before measuring.
  for (int i = 0; i < 3; ++i) {
    (void)wh::git_status(repo.string());
    (void)wh::run_capture("git", args, repo.string());
  }
  std::vector<double> ours, plain;
  // Each run times git_status and plain git back to back. A failure on either side ends the
  // benchmark.
  for (int i = 0; i < o.runs; ++i) {
    auto t = Clock::now();
    auto s = wh::git_status(repo.string());
    ours.push_back(ms_since(t));
    t = Clock::now();
    auto p = wh::run_capture("git", args, repo.string());
    plain.push_back(ms_since(t));
    if (!s || !p || !p->success) {
      std::cerr << "a run failed\n";
      return 1;
    }
  }
  // Our own share of the time, free of git's and the machine's noise.
  const auto output = wh::run_git(args, repo.string()).value_or("");
  std::vector<double> parse;
  for (int i = 0; i < o.runs; ++i) {
    auto t = Clock::now();
    auto parsed = wh::parse_git_status(output);
    parse.push_back(ms_since(t));
    if (parsed.files.size() != status->files.size()) return 1;
  }
  const auto a = figures(ours), b = figures(plain);
  print("parse_git_status alone", figures(parse));
  print("git_status", a);
  print("git status --porcelain=v2 --branch", b);
  // A ratio above 1 means git_status took longer than git alone.
  std::printf("git_status / git (medians): %.3f\n", a.median / b.median);

  if (!o.keep) fs::remove_all(repo);
  return 0;
}
