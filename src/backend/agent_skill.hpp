#pragma once
// The user's agents and skills: one folder each under the profile's .wrenhaven folder.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"

namespace wh {
struct AgentSkillInfo {
  std::string name;
  std::string description;
  std::string path;
  bool enabled = true;
};

void to_json(Json& json, const AgentSkillInfo& info);

// What sets the agents listing apart from the skills listing.
struct AgentSkillKind {
  std::string_view folder;            // under .wrenhaven
  std::string_view description_file;  // inside each entry's folder
  std::string_view list_error;        // prefix of the error when the folder cannot be listed
};

inline constexpr AgentSkillKind kAgents{"agents", "AGENT.md", "读取 agents 目录失败: "};
inline constexpr AgentSkillKind kSkills{"skills", "SKILL.md", "读取 skills 目录失败: "};

// The entries under profile/.wrenhaven/<kind.folder>, sorted by name as byte strings; a
// missing folder is an empty list.
std::expected<std::vector<AgentSkillInfo>, std::string> list_agent_skills_in(
    const std::filesystem::path& profile, const AgentSkillKind& kind);

std::expected<std::vector<AgentSkillInfo>, std::string> list_agents();
std::expected<std::vector<AgentSkillInfo>, std::string> list_skills();
}  // namespace wh
