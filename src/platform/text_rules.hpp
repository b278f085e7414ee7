#pragma once
// The text rules of the native commands: Unicode white-space trimming and line splitting.
#include <string>
#include <string_view>
#include <vector>

namespace wh {
// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_unicode(std::string_view text);
std::string_view trim_unicode_end(std::string_view text);
std::string_view trim_unicode_start(std::string_view text);
// Lines split at LF; a CR right before an LF is dropped; a final LF starts no empty line.
std::vector<std::string_view> split_lines(std::string_view text);
// Full Unicode lower-case mapping (ICU, root locale).
std::string to_lower_unicode(std::string_view text);
}  // namespace wh
