// list_directory_tree on a large generated tree beside `find`, and read_file_binary of a large
// file beside `base64 -w0`, runs interleaved so that both sides see the same cache and load.
// The programs write to /dev/null, which is cheaper than any use of their output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "workspace/commands.hpp"
#include "workspace/file_ops.hpp"
#include "workspace/file_tree.hpp"

// posix_spawnp is handed this environment, so find and base64 run with the same variables as the
// benchmark itself.
extern char** environ;
namespace fs = std::filesystem;

namespace {
// Command-line settings: entries is the total of folders plus files in the generated tree,
// megabytes the size of the blob, runs the measured rounds after warm-up, and keep leaves the
// temporary folder on disk.
struct Options {
  int entries = 100000;
  int megabytes = 50;
  int runs = 9;
  bool keep = false;
};

// Three levels of ten folders each, files spread over the thousand deepest ones, so that the
// tree holds exactly `entries` entries. Names mix letter case, and one in twenty is not ASCII.
int make_tree(const fs::path& root, int entries) {
  // The 10 top, 100 middle and 1000 leaf folders count as entries too, which is why main requires
  // at least 1110 entries.
  const int folders = 10 + 100 + 1000;
  const int files = entries - folders;
  int made = 0;
  for (int a = 0; a < 10; ++a) {
    for (int b = 0; b < 10; ++b) {
      for (int c = 0; c < 10; ++c) {
        const auto leaf = root / ("Module_" + std::to_string(a)) / ("pkg" + std::to_string(b)) /
                          ("Src_" + std::to_string(c));
        fs::create_directories(leaf);
        const int index = (a * 10 + b) * 10 + c;
        // Files are dealt out evenly and the remainder goes to the lowest-indexed leaves. For
        // example, 100000 entries leave 98890 files, so every leaf gets 98 and the first 890
        // leaves get one more.
        const int count = files / 1000 + (index < files % 1000 ? 1 : 0);
        for (int f = 0; f < count; ++f, ++made) {
          // Names with f = 0, 20, 40 and so on carry two-byte UTF-8 characters. Of the rest,
          // multiples of three get an upper-case .TXT name and the others a lower-case .cpp name.
          std::string name = f % 20 == 0  ? "R\xC3\xA9sum\xC3\xA9_" + std::to_string(f) + ".md"
                             : f % 3 == 0 ? "File_" + std::to_string(f) + ".TXT"
                                          : "file_" + std::to_string(f) + ".cpp";
          // The temporary ofstream creates the empty file and closes it at the end of the
          // statement.
          std::ofstream(leaf / name);
        }
      }
    }
  }
  // made counts the files actually created, so the result equals entries and is the figure the
  // listing is checked against.
  return made + folders;
}

// Runs a program with its output thrown away; false when it could not run or failed.
bool run_quiet(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to /dev/null, while its standard error stays attached so the
  // tools' complaints remain visible.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for args[0] and reports failure through its return value, not
  // errno. The file actions are no longer needed once the call returns.
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  // Waiting for the child keeps its whole run inside the caller's timing.
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This is the upper middle element after sorting, such as index 4 of 9 values. It needs at least
// one value, which runs >= 1 provides.
double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Counts nodes at every depth by recursing into children, which is set only on nodes that carry a
// list of their own.
std::size_t count_nodes(const std::vector<wh::FileNode>& nodes) {
  std::size_t count = nodes.size();
  for (const auto& node : nodes) {
    if (node.children) count += count_nodes(*node.children);
  }
  return count;
}

// Finds the command by name in the file_commands table, built once on the first call, and calls
// its handler with a default AppHandle. An unknown name gives an unexpected error.
wh::CommandResult run_command(std::string_view name, const wh::Json& args) {
  static const auto commands = wh::file_commands();
  for (const auto& entry : commands) {
    if (entry.name == name) {
      wh::AppHandle app;
      return entry.handler(wh::CommandCall{name, args, false, app});
    }
  }
  return std::unexpected("no command " + std::string(name));
}

// A ratio above 1 means ours took longer than the other program. aim is only printed beside it.
void report(const char* what, double ours, double theirs, const char* other, double aim) {
  std::printf("%-44s %9.2f ms   %-12s %9.2f ms   ratio %.2f (aim <= %.1f)\n", what, ours, other,
              theirs, ours / theirs, aim);
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Reads the next argument by advancing i. A flag given last yields 0, which the range check
    // below then rejects. std::stoi throws on text that is not a number.
    auto value = [&] { return i + 1 < argc ? std::stoi(argv[++i]) : 0; };
    if (arg == "--entries") {
      o.entries = value();
    } else if (arg == "--mb") {
      o.megabytes = value();
    } else if (arg == "--runs") {
      o.runs = value();
    } else if (arg == "--keep") {
      o.keep = true;
    } else {
      std::cerr << "usage: files_bench [--entries N] [--mb N] [--runs N] [--keep]\n";
      return 2;
    }
  }
  if (o.entries < 1110 || o.megabytes < 1 || o.runs < 1) {
    std::cerr << "need entries >= 1110, mb >= 1 and runs >= 1\n";
    return 2;
  }

  // The random suffix keeps this run's folder apart from others left in the temporary directory.
  const auto base =
      fs::temp_directory_path() / ("wh-files-bench-" + std::to_string(std::random_device{}()));
  const auto tree = base / "tree";
  const auto blob = base / "blob.bin";
  fs::create_directories(tree);
  const int made = make_tree(tree, o.entries);
  {
    // The fixed seed makes every run write the same bytes. Eight are filled per step, and a whole
    // number of megabytes is a multiple of 8, so every byte is set.
    std::mt19937_64 random(42);
    std::string bytes(static_cast<std::size_t>(o.megabytes) * 1024 * 1024, '\0');
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const auto v = random();
      std::copy_n(reinterpret_cast<const char*>(&v), 8, bytes.data() + i);
    }
    std::ofstream(blob, std::ios::binary) << bytes;
  }
  std::printf("tree %s: %d entries; file of %d MB\n", tree.c_str(), made, o.megabytes);

  const std::string root = tree.string();
  auto listed = wh::list_directory_tree(root, 10);
  // Before any timing, the listing must cover every entry. A maxDepth of 10 is deeper than the
  // tree's three folder levels plus files.
  if (!listed || count_nodes(*listed) != static_cast<std::size_t>(made)) {
    std::cerr << "list_directory_tree did not list the whole tree\n";
    return 1;
  }
  const std::vector<std::string> find = {"find", root};
  const std::vector<std::string> base64 = {"base64", "-w0", blob.string()};
  const wh::Json tree_args = {{"path", root}, {"maxDepth", 10u}};
  const wh::Json blob_args = {{"path", blob.string()}};

  std::vector<double> tree_ms, tree_cmd_ms, find_ms, read_ms, read_cmd_ms, base64_ms;
  bool ok = true;
  // Rounds -2 and -1 are run and checked, but their times are dropped, so later rounds start with
  // warm caches.
  for (int i = -2; i < o.runs; ++i) {  // two warm-up rounds
    auto t = Clock::now();
    // ok collects failures with &=, so the rounds still finish, and one failure anywhere fails the
    // benchmark after the loop.
    ok &= wh::list_directory_tree(root, 10).has_value();
    const double a = ms_since(t);
    t = Clock::now();
    auto answer = run_command("list_directory_tree", tree_args);
    // The command's timing includes turning its result into JSON text with dump_json.
    ok &= answer && !wh::dump_json(*answer).empty();
    const double b = ms_since(t);
    t = Clock::now();
    ok &= run_quiet(find);
    const double c = ms_since(t);
    t = Clock::now();
    ok &= wh::read_file_binary(blob.string()).has_value();
    const double d = ms_since(t);
    t = Clock::now();
    auto encoded = run_command("read_file_binary", blob_args);
    ok &= encoded && !wh::dump_json(*encoded).empty();
    const double e = ms_since(t);
    t = Clock::now();
    ok &= run_quiet(base64);
    const double f = ms_since(t);
    // Only non-negative i is recorded, so each vector holds exactly runs samples.
    if (i >= 0) {
      tree_ms.push_back(a), tree_cmd_ms.push_back(b), find_ms.push_back(c);
      read_ms.push_back(d), read_cmd_ms.push_back(e), base64_ms.push_back(f);
    }
  }
  if (!ok) {
    std::cerr << "a run failed\n";
    return 1;
  }
  std::printf("medians of %d runs\n", o.runs);
  report("list_directory_tree (maxDepth 10)", median(tree_ms), median(find_ms), "find", 2.0);
  report("  as a command, JSON text included", median(tree_cmd_ms), median(find_ms), "find", 2.0);
  report("read_file_binary", median(read_ms), median(base64_ms), "base64 -w0", 1.5);
  report("  as a command, JSON text included", median(read_cmd_ms), median(base64_ms), "base64 -w0",
         1.5);

  if (o.keep) {
    std::printf("kept %s\n", base.c_str());
  } else {
    // remove_all deletes the tree and the blob together with their folder.
    fs::remove_all(base);
  }
  return 0;
}
