/*
 * Covers four small platform helpers: the text for an OS error code, the path of the running
 * program, Base64 encoding (whole and in place), and running a function on a thread with a chosen
 * stack size.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/base64.hpp"
#include "platform/big_stack_thread.hpp"
#include "platform/exe_path.hpp"
#include "platform/os_error.hpp"

namespace wh {

TEST(OsError, CarriesTheCode) {
  // The system message is followed by the numeric code in the form `(os error N)`.
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
}

TEST(ExePath, IsThisTestProgram) {
  auto path = current_exe_path();
  ASSERT_TRUE(path.has_value());
  // This holds only while the test binary is built under the name `platform_tests`.
  EXPECT_EQ(path->filename(), "platform_tests");
}

TEST(Base64, StandardAlphabetWithPadding) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  // Three input bytes make exactly one group of four characters with no padding.
  EXPECT_EQ(base64_encode("\xff\xfe\xfd"), "//79");
}

TEST(Base64, InPlaceMatchesTheEncoderForEveryRemainderAndPiece) {
  // Around a piece of the in-place loop (4096 triples), and each remainder of three.
  for (const std::size_t size : {0, 1, 2, 3, 4, 5, 12287, 12288, 12289, 12290, 100001}) {
    std::string bytes(size, '\0');
    // `(i * 131 + 7) & 0xff` gives a varied byte at each position, so misplaced bytes show up in
    // the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
    std::string room = bytes;
    // The input bytes stay at the front of the buffer that receives the output, with `#` filling
    // the rest up to `base64_size(size)`. The in-place result must equal the ordinary encoder's
    // output even though input and output share storage.
    room.resize(base64_size(size), '#');
    base64_encode_in_place(room.data(), size);
    EXPECT_EQ(room, base64_encode(bytes)) << size;
  }
}

TEST(BigStackThread, RunsWithTheStackAndReportsFailure) {
  // 4 MiB on the stack would overflow a default 8 MiB main thread only rarely; use 6 MiB.
  auto ok = run_on_thread_with_stack<int>(8 * 1024 * 1024, [] {
    // `volatile` keeps the 6 MiB array from being optimised away, and writing both ends makes the
    // whole range lie on the stack.
    volatile char big[6 * 1024 * 1024];
    big[0] = 1;
    big[sizeof big - 1] = 2;
    return big[0] + big[sizeof big - 1];
  });
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 3);
  // An exception thrown inside the thread is reported as `ThreadFailure::Failed` instead of
  // escaping to the caller.
  auto failed = run_on_thread_with_stack<int>(1 << 20, []() -> int { throw 1; });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), ThreadFailure::Failed);
}

}  // namespace wh
