#include <gtest/gtest.h>

#include <cerrno>

#include "platform/base64.hpp"
#include "platform/big_stack_thread.hpp"
#include "platform/exe_path.hpp"
#include "platform/os_error.hpp"

namespace wh {

TEST(OsError, CarriesTheCode) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
}

TEST(ExePath, IsThisTestProgram) {
  auto path = current_exe_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename(), "platform_tests");
}

TEST(Base64, StandardAlphabetWithPadding) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("\xff\xfe\xfd"), "//79");
}

TEST(BigStackThread, RunsWithTheStackAndReportsFailure) {
  // 4 MiB on the stack would overflow a default 8 MiB main thread only rarely; use 6 MiB.
  auto ok = run_on_thread_with_stack<int>(8 * 1024 * 1024, [] {
    volatile char big[6 * 1024 * 1024];
    big[0] = 1;
    big[sizeof big - 1] = 2;
    return big[0] + big[sizeof big - 1];
  });
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 3);
  auto failed = run_on_thread_with_stack<int>(1 << 20, []() -> int { throw 1; });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), ThreadFailure::Failed);
}

}  // namespace wh
