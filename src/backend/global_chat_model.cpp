#include "backend/global_chat_model.hpp"

#include <yaml-cpp/yaml.h>

#include <optional>

#include "backend/key_line.hpp"
#include "backend/path_exists.hpp"
#include "backend/profile_path.hpp"
#include "platform/text_file.hpp"
#include "platform/text_rules.hpp"

namespace wh {
namespace {
// Key lines of the chat section sit at least this many bytes deep.
constexpr std::size_t kChatKeyIndent = 4;

// The value of the last entry named `key` when `node` is a mapping. (Node's assignment writes
// through to the node it refers to, so the found value is emplaced, never assigned.)
std::optional<YAML::Node> last_entry(const YAML::Node& node, std::string_view key) {
  std::optional<YAML::Node> found;
  if (!node.IsMap()) return found;
  for (const auto& entry : node) {
    if (entry.first.IsScalar() && entry.first.Scalar() == key) found.emplace(entry.second);
  }
  return found;
}

// A scalar's text as YAML reads it (quotes, escapes and comments resolved); a null, a list or a
// mapping holds no text.
std::string value_text(const YAML::Node& node) {
  return node.IsScalar() ? node.Scalar() : std::string();
}

// wrenhaven → chatModel → apiUrl, apiKey, model; nothing when the text is not YAML.
std::optional<GlobalChatModel> read_as_yaml(std::string_view text, GlobalChatModel values) {
  try {
    const YAML::Node root = YAML::Load(std::string(text));
    const auto outer = last_entry(root, "wrenhaven");
    const auto chat = outer ? last_entry(*outer, "chatModel") : std::nullopt;
    if (!chat) return values;
    if (auto url = last_entry(*chat, "apiUrl")) values.api_url = value_text(*url);
    if (auto key = last_entry(*chat, "apiKey")) values.api_key = value_text(*key);
    if (auto model = last_entry(*chat, "model")) values.model = value_text(*model);
    return values;
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
}

// The line-by-line reading of files that are not YAML (tab indents, say), as they were always
// read: raw values with only double quotes dropped.
GlobalChatModel read_as_lines(std::string_view text, GlobalChatModel values) {
  constexpr std::string_view kUrl = "apiUrl:";
  constexpr std::string_view kKey = "apiKey:";
  constexpr std::string_view kModel = "model:";
  bool outer = false;
  bool chat = false;
  for (std::string_view line : split_lines(text)) {
    const std::string_view trimmed = trim_unicode(line);
    if (trimmed.starts_with("wrenhaven:")) {
      outer = true;
      chat = false;
      continue;
    }
    if (outer && trimmed.starts_with("chatModel:")) {
      chat = true;
      continue;
    }
    if (!chat || trimmed.empty()) continue;
    // The outer section ends only here, with the chat section.
    const std::size_t indent = line.size() - trim_unicode_start(line).size();
    if (indent < kChatKeyIndent) {
      outer = false;
      chat = false;
      continue;
    }
    if (trimmed.starts_with(kUrl)) {
      values.api_url = key_line_value(trimmed, kUrl);
    } else if (trimmed.starts_with(kKey)) {
      values.api_key = key_line_value(trimmed, kKey);
    } else if (trimmed.starts_with(kModel)) {
      values.model = key_line_value(trimmed, kModel);
    }
  }
  return values;
}

GlobalChatModel parse_file(const std::filesystem::path& file, GlobalChatModel values) {
  if (!has_metadata(file)) return values;
  auto text = read_text_file(file);
  if (!text) return values;
  return parse_chat_model_yaml(*text, std::move(values));
}

void fill_if_empty(std::string& value, std::string& fallback) {
  if (value.empty()) value = std::move(fallback);
}
}  // namespace

void to_json(Json& json, const GlobalChatModel& values) {
  json = Json::object();
  json["apiKey"] = values.api_key;
  json["apiUrl"] = values.api_url;
  json["model"] = values.model;
}

GlobalChatModel parse_chat_model_yaml(std::string_view text, GlobalChatModel values) {
  if (auto read = read_as_yaml(text, values)) return std::move(*read);
  return read_as_lines(text, std::move(values));
}

GlobalChatModel read_global_chat_model_in(const std::filesystem::path& profile) {
  const std::filesystem::path folder = profile / ".wrenhaven";
  GlobalChatModel values = parse_file(folder / "chat-model.yml", {});
  GlobalChatModel fallback = parse_file(folder / "config.yml", {});
  fill_if_empty(values.api_url, fallback.api_url);
  fill_if_empty(values.api_key, fallback.api_key);
  fill_if_empty(values.model, fallback.model);
  return values;
}

GlobalChatModel read_global_chat_model() {
  return read_global_chat_model_in(profile_or_relative());
}
}  // namespace wh
