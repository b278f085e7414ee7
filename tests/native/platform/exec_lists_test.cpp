/*
 * Checks the exec helpers. environment_with merges given NAME=value entries over the inherited
 * environment, exec_pointers builds a null-terminated pointer array over those strings, and
 * argument_list puts the program name before its arguments.
 */
#include "platform/exec_lists.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace wh {
TEST(ExecLists, GivenEntriesReplaceOnlyTheirOwnNamesAndComeLast) {
  ::setenv("WH_EXEC_A", "inherited", 1);
  ::setenv("WH_EXEC_AB", "kept", 1);
  auto env = environment_with({"WH_EXEC_A=given", "WH_EXEC_NEW=added"});
  ::unsetenv("WH_EXEC_A");
  ::unsetenv("WH_EXEC_AB");

  std::vector<std::string> ours;
  for (const auto& entry : env) {
    if (entry.starts_with("WH_EXEC_")) ours.push_back(entry);
  }
  EXPECT_EQ(ours,
            (std::vector<std::string>{"WH_EXEC_AB=kept", "WH_EXEC_A=given", "WH_EXEC_NEW=added"}));
  EXPECT_EQ(env.back(), "WH_EXEC_NEW=added");

  const auto pointers = exec_pointers(env);
  // One pointer per entry, plus the terminating null.
  ASSERT_EQ(pointers.size(), env.size() + 1);
  EXPECT_EQ(pointers.front(), env.front().data());
  EXPECT_EQ(pointers.back(), nullptr);
  EXPECT_EQ(argument_list("git", {"status", "-s"}),
            (std::vector<std::string>{"git", "status", "-s"}));
}
}  // namespace wh
