#pragma once
// The workspace's .wrenhaven/settings.json, created from a built-in template for the back end.
#include <expected>
#include <string>
#include <string_view>

namespace wh {
// 218 bytes: what a JSON writer with two-blank indentation gives, no final line end.
inline constexpr std::string_view kWorkspaceSettingsTemplate =
    "{\n"
    "  \"version\": \"1.0.0\",\n"
    "  \"project\": {\n"
    "    \"name\": \"\",\n"
    "    \"description\": \"\"\n"
    "  },\n"
    "  \"ai\": {\n"
    "    \"model\": \"glm-4.7\",\n"
    "    \"maxSteps\": 30\n"
    "  },\n"
    "  \"editor\": {\n"
    "    \"fontSize\": 14,\n"
    "    \"tabSize\": 2,\n"
    "    \"autoSave\": true\n"
    "  }\n"
    "}";

// Makes sure workspace/.wrenhaven/settings.json exists, writing the template only when it is
// missing; an existing file is never touched. Returns the file's path as text.
std::expected<std::string, std::string> init_workspace_config(const std::string& workspace_path);
}  // namespace wh
