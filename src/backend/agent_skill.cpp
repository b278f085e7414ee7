/*
 * Lists agent or skill folders under profile/.wrenhaven/<kind.folder>. Each subdirectory becomes
 * one AgentSkillInfo: its name defaults to the folder name and is overridden by the front matter
 * of the kind's description file when that file is present. Its enabled flag is true unless a
 * .disabled entry is present. list_agents and list_skills run this on the folder from
 * profile_or_relative.
 */
#include "backend/agent_skill.hpp"

#include <algorithm>
#include <system_error>

#include "backend/front_matter.hpp"
#include "backend/path_exists.hpp"
#include "backend/profile_path.hpp"
#include "platform/os_error.hpp"
#include "platform/text_file.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace fs = std::filesystem;

namespace {
AgentSkillInfo read_entry(const fs::path& folder, const AgentSkillKind& kind) {
  AgentSkillInfo info;
  info.name = decode_utf8_lossy(folder.filename().native());
  info.path = decode_utf8_lossy(folder.native());
  const fs::path description_file = folder / kind.description_file;
  if (has_metadata(description_file)) {
    // A missing or unreadable description file leaves the defaults, silently.
    if (auto text = read_text_file(description_file)) {
      // The folder name and the empty description are moved in as defaults, so read_front_matter
      // hands them back for any key the block lacks.
      auto front = read_front_matter(*text, {std::move(info.name), std::move(info.description)});
      info.name = std::move(front.name);
      info.description = std::move(front.description);
    }
  }
  // Only presence is asked, so any entry named .disabled turns the entry off.
  info.enabled = !has_metadata(folder / ".disabled");
  return info;
}
}  // namespace

void to_json(Json& json, const AgentSkillInfo& info) {
  json = Json::object();
  json["name"] = info.name;
  json["description"] = info.description;
  json["path"] = info.path;
  json["enabled"] = info.enabled;
}

std::expected<std::vector<AgentSkillInfo>, std::string> list_agent_skills_in(
    const fs::path& profile, const AgentSkillKind& kind) {
  const fs::path folder = profile / ".wrenhaven" / kind.folder;
  // A missing .wrenhaven or kind folder is no error; the listing is simply empty.
  if (!has_metadata(folder)) return std::vector<AgentSkillInfo>{};

  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::unexpected(std::string(kind.list_error) + os_error_text(error.value()));

  std::vector<AgentSkillInfo> entries;
  // A failing step ends the listing with what was read so far.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code type_error;
    // Plain files and entries whose type cannot be read are skipped; is_directory follows
    // symlinks, so a link to a folder is listed.
    if (!fs::is_directory(it->path(), type_error) || type_error) continue;
    entries.push_back(read_entry(it->path(), kind));
  }
  // std::string compares bytes as unsigned values, which is the required order.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const AgentSkillInfo& a, const AgentSkillInfo& b) { return a.name < b.name; });
  return entries;
}

std::expected<std::vector<AgentSkillInfo>, std::string> list_agents() {
  return list_agent_skills_in(profile_or_relative(), kAgents);
}

std::expected<std::vector<AgentSkillInfo>, std::string> list_skills() {
  return list_agent_skills_in(profile_or_relative(), kSkills);
}
}  // namespace wh
