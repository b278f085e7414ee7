#pragma once
#include <string>
#include <string_view>

namespace wh {
inline constexpr const char* kInvalidUtf8Text = "stream did not contain valid UTF-8";

bool is_valid_utf8(std::string_view bytes);
// The character at bytes[i]: its length when well formed, else the length of the maximal
// invalid subpart there (what one U+FFFD replaces).
struct Utf8Step {
  bool valid;
  std::size_t length;
};
Utf8Step utf8_step(std::string_view bytes, std::size_t i);
// Invalid sequences become U+FFFD, one per maximal invalid subpart.
std::string decode_utf8_lossy(std::string_view bytes);
// Length of the longest prefix that does not end inside a character that may still be
// completed by later bytes; the rest is carried over to the next chunk of a stream.
std::size_t utf8_complete_prefix(std::string_view bytes);
}  // namespace wh
