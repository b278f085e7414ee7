// A NUL inside a path would end the path early for the system: every path argument of the real
// commands refuses it before anything is touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/command_table.hpp"
#include "support/temp_dir.hpp"

namespace wh {
namespace {
// `resolved` records whether the reply's success callback ran; `text` holds what the failure
// callback received.
struct Rejection {
  bool resolved = false;
  std::string text;
};

// Dispatches through the real command table with a default `AppHandle`. The first responder
// callback marks success, and the second stores the rejection as a string, dumping any non-string
// value. `dispatch_command` returning true means the name was found, so a misspelled command fails
// here rather than passing as a refusal.
Rejection run(std::string_view name, const Json& args) {
  Rejection out;
  AppHandle app;
  CommandCall request{name, args, false, app};
  Responder reply{[&](const Json&) { out.resolved = true; },
                  [&](const Json& v) { out.text = v.is_string() ? v.get<std::string>() : dump_json(v); }};
  EXPECT_TRUE(dispatch_command(command_table(), request, reply)) << name;
  return out;
}
}  // namespace

TEST(PathArgs, NulInAnyPathArgumentIsRefusedNamingCommandAndKey) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  test::write_file(dir / "victim.txt", "kept");
  std::filesystem::create_directory(dir / "keep");
  test::write_file(dir / "keep" / "inside.txt", "kept");
  // Cut at the NUL, this path would name the real `victim.txt`, so any command that ignored the
  // NUL would touch that file.
  const std::string victim = root + "/victim.txt" + std::string(1, '\0') + ".png";
  // Cut at the NUL, this path would name the real `keep` folder.
  const std::string keep = root + "/keep" + std::string(1, '\0') + "/../x";
  const std::string plain = root + "/plain";

  struct Case {
    const char* command;
    const char* key;
    Json args;
  };
  // Commands with two path keys are run twice, with the NUL in one key each time, so each key is
  // checked on its own. For `git_add`, the NUL path comes second in the list, so every element is
  // checked and not only the first.
  const Case cases[] = {
      {"write_file", "path", {{"path", victim}, {"content", "X"}}},
      {"read_file", "path", {{"path", victim}}},
      {"read_file_binary", "path", {{"path", victim}}},
      {"create_file", "path", {{"path", victim}}},
      {"create_directory", "path", {{"path", keep}}},
      {"delete_file", "path", {{"path", victim}}},
      {"delete_directory", "path", {{"path", keep}}},
      {"path_exists", "path", {{"path", victim}}},
      {"get_workspace_info", "path", {{"path", keep}}},
      {"list_directory", "path", {{"path", keep}}},
      {"list_directory_tree", "path", {{"path", keep}, {"maxDepth", 3}}},
      {"rename_item", "oldPath", {{"oldPath", victim}, {"newPath", plain}}},
      {"rename_item", "newPath", {{"oldPath", plain}, {"newPath", victim}}},
      {"move_item", "sourcePath", {{"sourcePath", keep}, {"destPath", plain}}},
      {"move_item", "destPath", {{"sourcePath", plain}, {"destPath", victim}}},
      {"copy_item", "sourcePath", {{"sourcePath", victim}, {"destPath", plain}}},
      {"copy_item", "destPath", {{"sourcePath", plain}, {"destPath", victim}}},
      {"git_status", "cwd", {{"cwd", keep}}},
      {"git_add", "paths", {{"cwd", root}, {"paths", {"a", victim}}}},
      {"git_discard", "paths", {{"cwd", root}, {"paths", {victim}}}},
      {"git_diff_file", "filePath", {{"cwd", root}, {"filePath", victim}}},
      {"toggle_agent", "agentPath", {{"agentPath", victim}, {"enabled", false}}},
      {"init_workspace_config", "workspacePath", {{"workspacePath", keep}}},
      {"start_backend", "workspacePath", {{"workspacePath", keep}, {"port", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto answer = run(c.command, c.args);
    EXPECT_FALSE(answer.resolved);
    // The refusal names both the argument key and the command, in this exact wording.
    EXPECT_EQ(answer.text, std::string("invalid args `") + c.key + "` for command `" + c.command +
                               "`: invalid value: a path holding a NUL character, expected a path "
                               "without NUL");
  }
  EXPECT_EQ(test::read_file(dir / "victim.txt"), "kept");
  EXPECT_EQ(test::read_file(dir / "keep" / "inside.txt"), "kept");
  // Only `victim.txt` and `keep` remain in the folder, so no command created, moved or removed
  // anything.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace wh
