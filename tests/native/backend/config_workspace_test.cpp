/*
 * Tests for init_workspace_config, which creates .wrenhaven/settings.json from a fixed template
 * only when nothing exists at that path, and returns the file's path or an error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/workspace_config.hpp"
#include "platform/json.hpp"
#include "support/temp_dir.hpp"

namespace wh {
namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(WorkspaceConfig, WritesTheTemplateOnceAndNeverAgain) {
  const std::string golden = read_file(fs::path(WH_TEST_FIXTURES) / "workspace-settings.json");
  // The fixture's size, and its match with a two-space JSON dump, pin the template byte for byte.
  ASSERT_EQ(golden.size(), 218u);
  EXPECT_EQ(Json::parse(golden).dump(2), golden);  // what a two-blank JSON writer gives

  TempDir workspace;
  const fs::path file = workspace / ".wrenhaven/settings.json";
  auto created = init_workspace_config(workspace.path().string());
  ASSERT_TRUE(created.has_value()) << created.error();
  EXPECT_EQ(*created, file.string());
  EXPECT_EQ(read_file(file), golden);

  // A second call leaves an edited file as is and still succeeds with the same path.
  write_file(file, "{\"edited\": true}");
  auto again = init_workspace_config(workspace.path().string());
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(*again, file.string());
  EXPECT_EQ(read_file(file), "{\"edited\": true}");
}

TEST(WorkspaceConfig, Failures) {
  TempDir dir;
  write_file(dir / "plain", "");
  write_file(dir / "dotted/.wrenhaven", "");  // counts as present, so the file write fails
  fs::create_directories(dir / "held/.wrenhaven/settings.json");  // present: left alone
  struct Case {
    std::string path;
    std::string result;  // the error, or the returned path
    bool ok;
  };
  // An empty or missing workspace fails before anything is written; the other errors carry the OS
  // message for the step that failed.
  const Case cases[] = {
      {"", "工作区路径不存在", false},
      {(dir / "missing").string(), "工作区路径不存在", false},
      {(dir / "plain").string(), "创建 .wrenhaven 目录失败: Not a directory (os error 20)", false},
      {(dir / "dotted").string(), "创建 settings.json 失败: Not a directory (os error 20)", false},
      {(dir / "held").string(), (dir / "held/.wrenhaven/settings.json").string(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = init_workspace_config(c.path);
    ASSERT_EQ(result.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *result : result.error(), c.result);
  }
}
}  // namespace wh
