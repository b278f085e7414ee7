/*
 * Table tests for read_front_matter. They cover which lines count as the fence and as name and
 * description keys, and how values are cleaned. They also cover how the description is shortened
 * by bytes without splitting a UTF-8 character.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/front_matter.hpp"

namespace wh {
namespace {
std::string repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}
}  // namespace

TEST(FrontMatter, KeyLinesAndFences) {
  struct Case {
    const char* label;
    std::string text;
    std::string name;
    std::string description;
  };
  // Only the first fenced block is read. A line of exactly three hyphens after trimming opens it,
  // but a line with a byte-order mark or four hyphens does not. An unclosed block runs to the end,
  // with later keys replacing earlier ones.
  const Case cases[] = {
      {"plain block", "---\nname: Reviewer\ndescription: \"Reviews code\"\n---\nbody\n", "Reviewer",
       "Reviews code"},
      {"indented or wrong-case keys", "---\n  name: x\nName: y\n\tname: z\n---\n", "folder", ""},
      {"bare key empties", "---\nname:\n---\n", "", ""},
      {"repeated key, no blank", "---\nname:name: x\n---\n", "x", ""},
      // Removal of the key comes before trimming, so a blank stops it.
      {"repeated key with blank", "---\nname: name: x\n---\n", "name: x", ""},
      {"outside the block", "name: early\n---\nname: mid\n---\nname: late\n", "mid", ""},
      {"fence with blanks", "  ---  \nname: x\n---\n", "x", ""},
      {"four hyphens", "----\nname: x\n---\nname: y\n", "y", ""},
      {"byte-order mark", "\xEF\xBB\xBF---\nname: x\n---\nname: y\n---\nname: z\n", "y", ""},
      {"byte-order mark, no keys", "\xEF\xBB\xBF---\nbody\n", "folder", ""},
      {"no fence", "name: x\ndescription: d\n", "folder", ""},
      {"unclosed, later wins", "---\nname: a\ndescription: d1\nname: b\ndescription: d2", "b",
       "d2"},
      {"single quotes and comments stay", "---\nname: 'x' # c\n---\n", "'x' # c", ""},
      {"all quotes go", "---\nname: \"\"x\"\"\n---\n", "x", ""},
      {"unicode blanks trimmed", "---\nname:\u3000x\u00a0\n---\n", "x", ""},
      {"crlf", "---\r\nname: x\r\ndescription: d\r\n---\r\n", "x", "d"},
      {"bare description", "---\ndescription:\n---\n", "folder", ""},
      {"other keys ignored", "---\nnames: x\ndescriptions: y\n---\n", "folder", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The defaults stand in for keys the text lacks: name "folder" and an empty description. A
    // present but bare key overrides them with empty text.
    const auto read = read_front_matter(c.text, {"folder", ""});
    EXPECT_EQ(read.name, c.name);
    EXPECT_EQ(read.description, c.description);
  }
}

TEST(FrontMatter, DescriptionIsCutOnACharacterBoundary) {
  const std::string han = "\xE4\xB8\xAD";  // one Chinese character, three bytes
  struct Case {
    std::string value;
    std::string expected;
  };
  // The limit is 120 bytes before "...". Fifty three-byte characters keep 40 of them (120 bytes),
  // while a leading "A" leaves room for only 39 (118 bytes), since 40 would make 121.
  const Case cases[] = {
      {std::string(120, 'a'), std::string(120, 'a')},
      {std::string(121, 'a'), std::string(120, 'a') + "..."},
      {repeat(han, 50), repeat(han, 40) + "..."},
      {"A" + repeat(han, 50), "A" + repeat(han, 39) + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size());
    EXPECT_EQ(read_front_matter("---\ndescription: " + c.value + "\n---\n", {}).description,
              c.expected);
  }
}
}  // namespace wh
