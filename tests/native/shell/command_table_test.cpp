/*
 * Checks that command lookup by name finds the log commands and that the match is case-sensitive.
 */
#include <gtest/gtest.h>

#include "shell/command_table.hpp"

namespace wh {

TEST(CommandTable, LogCommandsAreRegistered) {
  const auto& table = command_table();
  EXPECT_NE(table.find("read_desktop_log"), nullptr);
  EXPECT_NE(table.find("write_app_log"), nullptr);
  EXPECT_EQ(table.find("Read_desktop_log"), nullptr);
}

}  // namespace wh
