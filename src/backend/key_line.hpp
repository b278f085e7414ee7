#pragma once
// The value of a "key: value" line as the front matter and the chat-model files read it.
#include <string>
#include <string_view>

namespace wh {
// Every leading repetition of key removed from text, then Unicode white space at both ends,
// then every leading and trailing double quote. Single quotes and comments stay.
std::string key_line_value(std::string_view text, std::string_view key);
}  // namespace wh
