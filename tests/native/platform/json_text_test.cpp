/*
 * Checks the JSON writer `json_text`, the ASCII converter `append_ascii_json` and the reader
 * `parse_json_text` against the `Json` library's own `dump` as the reference. The writer cases pin
 * down escaping and the replacement of invalid UTF-8. Seeded random runs mix awkward characters
 * into long plain runs at every offset. The reader cases check member order, number kinds, the
 * nesting limit, refusal of broken text and a round trip of a text several megabytes long.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/json_text.hpp"

namespace wh {
namespace {

TEST(JsonText, WritesStringsWithTheEscapesJsonNeeds) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {std::string("\n\r\t\b\f\x01\x1f\x7f", 8), R"("\n\r\t\b\f\u0001\u001f)"
                                                 "\x7f\""},
      {std::string("nul\0inside", 10), R"("nul\u0000inside")"},
      {"中文路径/文件.txt 😀", "\"中文路径/文件.txt 😀\""},
      // Invalid UTF-8: one U+FFFD per maximal invalid subpart, the rest kept.
      {"a\x80"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xE4\xB8", "\"\xEF\xBF\xBD\""},
      {"\xC0\xAF!", "\"\xEF\xBF\xBD\xEF\xBF\xBD!\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  // The input text is streamed on failure so a broken case can be told apart from the others.
  for (const auto& c : cases) EXPECT_EQ(json_text(Json(c.text)), c.json) << c.text;
}

// The fast path skips eight bytes at a time: characters that need care at every offset of a
// word, among long plain runs, must come out exactly as the reference writer has them.
TEST(JsonText, AgreesWithTheReferenceWriterOnMixedText) {
  // A fixed seed makes every failing text reproducible from run to run.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {
      "a", "Zq09", "\"", "\\", "\n", "\x02", "é", "中", "😀", "        ", "plain-text-run-"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // `random() % 40` yields 0 to 39 pieces, so the empty text is among the inputs.
    const int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    // `Json(text).dump()` is the reference: both writers must produce byte-identical output.
    EXPECT_EQ(json_text(Json(text)), Json(text).dump()) << text;
  }
}

// `append_ascii_json` appends to its first argument; starting from an empty string leaves only the
// converted text.
std::string ascii_json(std::string_view json) {
  std::string out;
  append_ascii_json(out, json);
  return out;
}

TEST(JsonText, WritesCharactersBeyondAsciiAsEscapes) {
  struct Case {
    std::string json;
    std::string ascii;
  };
  const Case cases[] = {
      {R"({"name":"plain","n":[1,true]})", R"({"name":"plain","n":[1,true]})"},
      {R"(["é中"])", R"(["\u00e9\u4e2d"])"},
      // Beyond the first plane: a surrogate pair.
      {R"("😀x")", R"("\ud83d\ude00x")"},
      {"\"\xEF\xBF\xBF\"", R"("\uffff")"},
      // Invalid UTF-8: one U+FFFD per maximal invalid subpart.
      {"\"a\x80\xE4\xB8\"", R"("a\ufffd\ufffd")"},
      {"\"\xC0\xAF\"", R"("\ufffd\ufffd")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ascii_json(c.json), c.ascii) << c.json;
}

// Runs of ASCII are skipped eight bytes at a time: characters at every offset of a word must
// come out as the reference writer's ASCII form has them.
TEST(JsonText, AsciiFormAgreesWithTheReferenceWriter) {
  std::mt19937 random(11);
  const std::vector<std::string> pieces = {"a",        "Zq09",           "\"", "\n", "é", "中", "😀",
                                           "        ", "plain-text-run-"};
  for (int round = 0; round < 300; ++round) {
    Json value = Json::array();
    // Between 0 and 5 objects per round, each holding a text of 0 to 11 pieces.
    const int count = static_cast<int>(random() % 6);
    for (int k = 0; k < count; ++k) {
      std::string text;
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
      value.push_back(Json::object({{"name", text}, {"n", k}}));
    }
    // The UTF-8 text is written first and then converted. The chain must equal the reference's
    // compact dump with `ensure_ascii` set (the third argument `true`), which escapes every
    // non-ASCII character.
    EXPECT_EQ(ascii_json(json_text(value)), value.dump(-1, ' ', true));
  }
}

// The expected text lists members in the order they were assigned (path, name, is_dir, children),
// not sorted by key.
TEST(JsonText, WritesValuesInTheirMemberOrder) {
  Json record = Json::object();
  record["path"] = "/w/中";
  record["name"] = "中";
  record["is_dir"] = true;
  record["children"] = nullptr;
  // 18446744073709551615 is the largest 64-bit unsigned value, which must be printed exactly
  // rather than through a double. 0.1 must print as the shortest form that reads back the same.
  Json value =
      Json::array({record, 18446744073709551615ull, -5, 1.5, 0.1, Json::array(), Json::object()});
  EXPECT_EQ(
      json_text(value),
      R"([{"path":"/w/中","name":"中","is_dir":true,"children":null},18446744073709551615,-5,1.5,0.1,[],{}])");
  // A non-finite double has no JSON form and is written as `null`.
  EXPECT_EQ(json_text(Json(std::numeric_limits<double>::infinity())), "null");
}

TEST(JsonText, ReadsValuesKeepingOrderAndNumberKinds) {
  auto parsed =
      parse_json_text(R"({"z":1,"a":-2,"m":2.5,"e":1e3,"s":"中\n\u00e9","l":[true,null]})");
  ASSERT_TRUE(parsed) << parsed.error();
  std::vector<std::string> keys;
  for (const auto& [key, v] : parsed->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "e", "s", "l"}));
  EXPECT_TRUE((*parsed)["z"].is_number_unsigned());
  EXPECT_TRUE((*parsed)["a"].is_number_integer() && !(*parsed)["a"].is_number_unsigned());
  EXPECT_TRUE((*parsed)["m"].is_number_float());
  EXPECT_TRUE((*parsed)["e"].is_number_float());
  EXPECT_EQ((*parsed)["s"], "中\né");
  EXPECT_EQ((*parsed)["l"], Json::array({true, nullptr}));
}

TEST(JsonText, RefusesBrokenAndTooDeepText) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Exactly `kMaxJsonDepth` nested arrays are accepted; one level more is refused with a message
  // naming 1024.
  EXPECT_TRUE(parse_json_text(nested(kMaxJsonDepth)));
  const auto deep = parse_json_text(nested(kMaxJsonDepth + 1));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), "nested deeper than 1024 levels");
  // The bad inputs are empty text, an unclosed object, a missing value, a trailing comma, invalid
  // UTF-8 inside a string, a truncated literal and trailing text after a complete value.
  for (const char* bad : {"", "{", R"({"a":})", "[1,]", "\"\xff\"", "tru", "{} x"})
    EXPECT_FALSE(parse_json_text(bad)) << bad;
}

TEST(JsonText, ReadsALargeTextWhole) {
  // 3 MiB of plain text with a quote at byte 12345 and a newline at 2 MiB, so escapes fall deep
  // inside long plain runs of the round trip.
  std::string content(3 * 1024 * 1024, 'x');
  content[12345] = '"';
  content[2 * 1024 * 1024] = '\n';
  Json args = Json::object();
  args["path"] = "/tmp/a";
  args["content"] = content;
  auto parsed = parse_json_text(json_text(args));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ((*parsed)["content"], content);
}

}  // namespace
}  // namespace wh
