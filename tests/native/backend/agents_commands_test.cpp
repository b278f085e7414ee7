/*
 * Checks the agent-config command table through a shared call helper: its entry names in order,
 * the disabled marker that agents and skills share, and creation of the workspace settings file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/commands.hpp"
#include "support/command_call.hpp"
#include "support/temp_dir.hpp"

namespace wh {
namespace {
CommandResult call(std::string_view name, const Json& args) {
  // The table is built once and reused by every call in this file.
  static const auto commands = agent_config_commands();
  return test::call_command(commands, name, args);
}
}  // namespace

TEST(AgentConfigCommands, AreRegisteredWithTheirKeys) {
  std::vector<std::string> names;
  for (const auto& entry : agent_config_commands()) names.push_back(entry.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"list_agents", "list_skills", "toggle_agent", "toggle_skill",
                                      "init_workspace_config", "read_global_chat_model"}));

  test::TempDir dir;
  const std::string folder = dir.path().string();
  auto disabled = call("toggle_agent", {{"agentPath", folder}, {"enabled", false}});
  ASSERT_TRUE(disabled.has_value()) << disabled.error();
  EXPECT_TRUE(disabled->is_null());
  // Disabling writes the .disabled marker into the folder itself; toggle_skill on the same folder
  // then removes it.
  EXPECT_TRUE(std::filesystem::exists(dir / ".disabled"));
  EXPECT_TRUE(call("toggle_skill", {{"skillPath", folder}, {"enabled", true}}).has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / ".disabled"));
  // toggle_skill takes skillPath, so an agentPath argument fails.
  EXPECT_FALSE(call("toggle_skill", {{"agentPath", folder}, {"enabled", true}}).has_value());

  auto created = call("init_workspace_config", {{"workspacePath", folder}});
  ASSERT_TRUE(created.has_value()) << created.error();
  EXPECT_EQ(*created, Json(folder + "/.wrenhaven/settings.json"));
  EXPECT_EQ(call("init_workspace_config", {{"workspacePath", folder + "/nope"}}).error(),
            "工作区路径不存在");
}
}  // namespace wh
