/*
 * Tests for list_agent_skills_in and toggle_disabled_marker. list_agent_skills_in lists each
 * folder under the profile's .wrenhaven agents or skills folder, taking name and description from
 * its front-matter file and the enabled flag from a .disabled marker. toggle_disabled_marker
 * writes or removes that marker. The cases cover byte sorting, entries that are skipped or fall
 * back to defaults, and the errors both functions return.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/agent_skill.hpp"
#include "backend/disabled_marker.hpp"
#include "support/temp_dir.hpp"

namespace wh {
namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

namespace {
std::vector<std::string> names(const std::vector<AgentSkillInfo>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.name);
  return out;
}
}  // namespace

TEST(AgentSkillListing, ReadsFrontMatterAndMarker) {
  TempDir home;
  const fs::path agents = home / ".wrenhaven/agents";
  write_file(agents / "review/AGENT.md",
             "---\nname: Reviewer\ndescription: \"Checks diffs\"\n---\n# Reviewer\n");
  write_file(agents / "review/.disabled", "");
  // An existing .disabled marker, even an empty one, turns enabled off; for agents the name and
  // description come from AGENT.md.
  auto listed = list_agent_skills_in(home.path(), kAgents);
  ASSERT_TRUE(listed.has_value()) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(dump_json(Json(*listed)),
            R"([{"name":"Reviewer","description":"Checks diffs","path":")" +
                (agents / "review").string() + R"(","enabled":false}])");
}

TEST(AgentSkillListing, SortsByBytesAndSkipsWhatIsNoEntry) {
  TempDir home;
  const fs::path skills = home / ".wrenhaven/skills";
  // The last name is not UTF-8: it is listed with a replacement character.
  for (const char* name : {"b", "a", "B", "\xff"}) fs::create_directories(skills / name);
  write_file(skills / "notes.txt", "a plain file");
  fs::create_directory_symlink(skills / "a", skills / "link");  // links are followed
  write_file(skills / "a/AGENT.md", "---\nname: zz\n---\n");    // the agents' file, not ours
  write_file(skills / "b/SKILL.md", "---\nname: \xff\n---\n");  // not UTF-8: defaults
  fs::create_directories(skills / "B/SKILL.md");                // unreadable: defaults
  auto listed = list_agent_skills_in(home.path(), kSkills);
  ASSERT_TRUE(listed.has_value()) << listed.error();
  // Sorting is by bytes, so uppercase "B" comes first. notes.txt is absent, and every folder
  // without a readable UTF-8 SKILL.md holding a name keeps its folder name.
  EXPECT_EQ(names(*listed), (std::vector<std::string>{"B", "a", "b", "link", "\uFFFD"}));
  for (const auto& entry : *listed) {
    EXPECT_TRUE(entry.enabled);
    EXPECT_EQ(entry.description, "");
    EXPECT_EQ(entry.path, (skills / entry.name).string());
  }
}

TEST(AgentSkillListing, MissingAndUnlistableFolders) {
  TempDir home;
  // A profile with no skills folder gives an empty list, not an error.
  auto none = list_agent_skills_in(home.path(), kSkills);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  // A file where the folder should be fails, and the OS message goes into the folder-read error.
  write_file(home / ".wrenhaven/agents", "not a folder");
  auto failed = list_agent_skills_in(home.path(), kAgents);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "读取 agents 目录失败: Not a directory (os error 20)");
  write_file(home / ".wrenhaven/skills", "");
  EXPECT_EQ(list_agent_skills_in(home.path(), kSkills).error(),
            "读取 skills 目录失败: Not a directory (os error 20)");
}

TEST(DisabledMarker, CreatesEmptiesAndRemoves) {
  TempDir dir;
  const fs::path marker = dir / ".disabled";
  ASSERT_TRUE(toggle_disabled_marker(dir.path(), false).has_value());
  EXPECT_TRUE(fs::exists(marker));
  write_file(marker, "left over");
  // Disabling again truncates a marker that already has content.
  ASSERT_TRUE(toggle_disabled_marker(dir.path(), false).has_value());
  EXPECT_EQ(read_file(marker), "");
  ASSERT_TRUE(toggle_disabled_marker(dir.path(), true).has_value());
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(toggle_disabled_marker(dir.path(), true).has_value());  // already gone
}

TEST(DisabledMarker, Failures) {
  TempDir dir;
  fs::create_directories(dir / "a/.disabled/inner");
  // A folder is never removed as the marker, not even an empty one.
  fs::create_directories(dir / "b/.disabled");
  // Removal fails the same way for a directory at the marker path, whether or not the directory
  // holds anything.
  EXPECT_EQ(toggle_disabled_marker(dir / "a", true).error(),
            "移除标记失败: Is a directory (os error 21)");
  EXPECT_EQ(toggle_disabled_marker(dir / "b", true).error(),
            "移除标记失败: Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(dir / "b/.disabled"));
  EXPECT_EQ(toggle_disabled_marker(dir / "b", false).error(),
            "创建标记失败: Is a directory (os error 21)");
  EXPECT_EQ(toggle_disabled_marker(dir / "missing", false).error(),
            "创建标记失败: No such file or directory (os error 2)");
  // Never a stray marker in the shell's own folder.
  EXPECT_EQ(toggle_disabled_marker("", false).error(), "创建标记失败: 路径不是绝对路径: ");
  EXPECT_EQ(toggle_disabled_marker("skills/m", true).error(),
            "移除标记失败: 路径不是绝对路径: skills/m");
  // Neither relative call touched the working folder.
  EXPECT_FALSE(fs::exists(".disabled"));
}
}  // namespace wh
