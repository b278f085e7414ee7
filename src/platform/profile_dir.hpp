#pragma once
#include <optional>
#include <string>

namespace wh {
// The user's profile folder (HOME); nothing when unset or not valid UTF-8.
std::optional<std::string> profile_folder();
}  // namespace wh
