#pragma once
// The user's global chat-model settings from .wrenhaven/chat-model.yml and config.yml.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/json.hpp"

namespace wh {
struct GlobalChatModel {
  std::string api_key;
  std::string api_url;
  std::string model;
};

// Members apiKey, apiUrl, model, always all three, in this order.
void to_json(Json& json, const GlobalChatModel& values);

// Reads wrenhaven → chatModel → apiUrl, apiKey and model as YAML reads them; each key found
// replaces its value, also with "" (a null, list or mapping counts as ""), and of a repeated
// key the last counts. Text that is not YAML is read line by line as before: raw values with
// double quotes dropped, key lines at least four bytes deep.
GlobalChatModel parse_chat_model_yaml(std::string_view text, GlobalChatModel values);

// chat-model.yml first; config.yml fills each value that is still empty. Unreadable or
// missing files contribute nothing.
GlobalChatModel read_global_chat_model_in(const std::filesystem::path& profile);
GlobalChatModel read_global_chat_model();
}  // namespace wh
