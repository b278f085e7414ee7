/*
 * Keeps large answers under one-time paths. keep stores an answer under the prefix plus a fresh
 * random token, and take hands it back once and removes it.
 */
#include "framework/bridge/answer_store.hpp"

#include <random>

namespace wh {

std::string random_token() {
  static std::random_device random;
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    const auto bits = random();
    // Each draw supplies eight hexadecimal digits, lowest nibble first, and four draws make the 32
    // digits.
    for (int k = 0; k < 8; ++k) token.push_back(hex[(bits >> (4 * k)) & 15]);
  }
  return token;
}

std::string AnswerStore::keep(Answer answer) {
  std::string path = std::string(kAnswerPathPrefix) + random_token();
  // On a token collision, the newer answer replaces the older one.
  answers_.insert_or_assign(path, std::move(answer));
  return path;
}

std::optional<AnswerStore::Answer> AnswerStore::take(std::string_view path) {
  const auto found = answers_.find(path);
  if (found == answers_.end()) return std::nullopt;
  auto answer = std::move(found->second);
  answers_.erase(found);
  return answer;
}

}  // namespace wh
