#pragma once
// Paths as git prints them in its line-based output.
#include <string>
#include <string_view>

namespace wh {
// Even with core.quotePath off git puts a name holding a control character, a double quote
// or a backslash in double quotes with C-style escapes (\t, \n, \", \\, \ooo octal bytes).
// Returns the real name; any other text is returned unchanged.
std::string unquote_git_path(std::string_view printed);
}  // namespace wh
