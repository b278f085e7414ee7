/*
 * Builds the argv and envp vectors for exec: the strings first, then a null-terminated array of
 * pointers into them.
 */
#include "platform/exec_lists.hpp"

#include <string_view>

extern char** environ;

namespace wh {
namespace {
// The text before the first '='; an entry without one is all name.
std::string_view env_name(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}
}  // namespace

std::vector<std::string> argument_list(const std::string& program,
                                       const std::vector<std::string>& args) {
  std::vector<std::string> list;
  list.reserve(args.size() + 1);
  list.push_back(program);
  list.insert(list.end(), args.begin(), args.end());
  return list;
}

std::vector<std::string> environment_with(const std::vector<std::string>& set) {
  std::vector<std::string> env;
  // Entries named in set are dropped and set is appended whole, so replacements move to the end:
  // with PATH=a and HOME=h in the environment and set {PATH=b}, the result is HOME=h, PATH=b.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const auto name = env_name(*entry);
    bool replaced = false;
    for (const auto& given : set) replaced = replaced || env_name(given) == name;
    if (!replaced) env.emplace_back(*entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

std::vector<char*> exec_pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  // Pointers go into each string's own buffer, so texts must not be resized or moved until exec is
  // called.
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}
}  // namespace wh
