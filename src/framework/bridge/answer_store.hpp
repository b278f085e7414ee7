#pragma once
// Large answers wait here until the page fetches them, once, from the page's own scheme: their
// bytes then go to the web view as they are, never through a script value of this process.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wh {

inline constexpr std::string_view kAnswerPathPrefix = "/__bridge/answer/";

// 128 random bits as 32 hexadecimal digits.
std::string random_token();

class AnswerStore {
 public:
  struct Answer {
    std::string body;
    bool text = false;  // the answer is this text itself; else JSON text of the answer
  };
  // The path under which the page fetches it; unguessable, valid once.
  std::string keep(Answer answer);
  std::optional<Answer> take(std::string_view path);
  // A new document: answers asked for by the former one are never fetched.
  void clear() { answers_.clear(); }
  std::size_t size() const { return answers_.size(); }

 private:
  std::map<std::string, Answer, std::less<>> answers_;
};

}  // namespace wh
