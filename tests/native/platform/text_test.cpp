#include <gtest/gtest.h>

#include "platform/guarded.hpp"
#include "platform/text_rules.hpp"
#include "platform/utf8.hpp"

namespace wh {

TEST(TextRules, TrimUsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode("  a b \t\r\n"), "a b");
  // U+3000 ideographic space and U+00A0 no-break space are white space; U+200B is not.
  EXPECT_EQ(trim_unicode("\u3000\u00a0x\u3000"), "x");
  EXPECT_EQ(trim_unicode("\u200bx"), "\u200bx");
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(trim_unicode_end("中文 \n"), "中文");
}

TEST(TextRules, SplitLines) {
  struct Case {
    std::string text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb\n", {"a\r\rb"}},
      {"\n", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(TextRules, LowerCaseIsFullMapping) {
  EXPECT_EQ(to_lower_unicode("ABC"), "abc");
  // İ lower-cases to i + combining dot above under the full mapping.
  EXPECT_EQ(to_lower_unicode("\u0130"), "i\u0307");
  EXPECT_EQ(to_lower_unicode("ÄÖ"), "äö");
}

TEST(Utf8, LossyDecodingAndValidity) {
  EXPECT_TRUE(is_valid_utf8("héllo 中文 😀"));
  EXPECT_FALSE(is_valid_utf8("\xff"));
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));  // surrogate
  EXPECT_FALSE(is_valid_utf8("\xe4\xb8"));      // truncated
  EXPECT_EQ(decode_utf8_lossy("a\xffz"), "a\uFFFDz");
  // A truncated sequence is one maximal subpart: one replacement character.
  EXPECT_EQ(decode_utf8_lossy("a\xe4\xb8z"), "a\uFFFDz");
  EXPECT_EQ(decode_utf8_lossy("\xc0\x80"), "\uFFFD\uFFFD");
}

TEST(Utf8, CompletePrefixKeepsUnfinishedCharacterBack) {
  const std::string zhong = "中";  // e4 b8 ad
  EXPECT_EQ(utf8_complete_prefix("ab"), 2u);
  EXPECT_EQ(utf8_complete_prefix("ab" + zhong.substr(0, 1)), 2u);
  EXPECT_EQ(utf8_complete_prefix("ab" + zhong.substr(0, 2)), 2u);
  EXPECT_EQ(utf8_complete_prefix("ab" + zhong), 5u);
  EXPECT_EQ(utf8_complete_prefix("ab\xff"), 3u);  // invalid is not waited for
}

TEST(Guarded, ExceptionPoisonsTheValue) {
  Guarded<int> value(1);
  EXPECT_EQ(*value.with([](int& v) { return v + 1; }), 2);
  EXPECT_THROW((void)value.with([](int&) -> int { throw std::runtime_error("boom"); }),
               std::runtime_error);
  auto after = value.with([](int& v) { return v; });
  ASSERT_FALSE(after.has_value());
  EXPECT_EQ(lock_error_text(after.error()), "锁错误: poisoned lock: another task failed inside");
}

}  // namespace wh
