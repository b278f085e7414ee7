/*
 * Checks resolve_envelope when it is given the AnswerStore directly. Small answers and rejections
 * come back inline and store nothing. Large answers come back as an envelope with a text flag and
 * an answer path, and take returns the stored body once, unescaped for text, repaired where the
 * UTF-8 is broken.
 */
#include <gtest/gtest.h>

#include "framework/reply_envelope.hpp"
#include "platform/json_text.hpp"

namespace wh {
namespace {

TEST(ReplyEnvelope, SmallAnswersTravelInsideTheEnvelope) {
  AnswerStore store;
  Json info = Json::object();
  info["path"] = "/w";
  info["name"] = "w";
  EXPECT_EQ(resolve_envelope(info, store), R"({"ok":true,"value":{"path":"/w","name":"w"}})");
  EXPECT_EQ(resolve_envelope(nullptr, store), R"({"ok":true,"value":null})");
  EXPECT_EQ(reject_envelope(Json("读取文件失败: No such file")),
            R"({"ok":false,"error":"读取文件失败: No such file"})");
  // Neither the small answers nor the rejection put anything in the store.
  EXPECT_EQ(store.size(), 0u);
}

TEST(ReplyEnvelope, LargeAnswersWaitToBeFetchedOnce) {
  AnswerStore store;
  std::string text(kLargeAnswerBytes, 'A');
  text += "\"中\n";
  auto envelope = parse_json_text(resolve_envelope(Json(text), store));
  ASSERT_TRUE(envelope);
  // text is true for a string answer, so the body is the raw string.
  EXPECT_EQ((*envelope)["text"], true);
  const auto path = (*envelope)["answer"].get<std::string>();
  EXPECT_TRUE(path.starts_with(kAnswerPathPrefix));
  auto answer = store.take(path);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, text);  // the text itself, unescaped
  EXPECT_FALSE(store.take(path));

  Json list = Json::array();
  // Twenty thousand entries are enough to make the list large, so it goes through the store with
  // text false and its json_text as the body.
  for (int i = 0; i < 20000; ++i)
    list.push_back(Json::object({{"name", "n" + std::to_string(i)}, {"is_dir", false}}));
  envelope = parse_json_text(resolve_envelope(list, store));
  ASSERT_TRUE(envelope);
  EXPECT_EQ((*envelope)["text"], false);
  answer = store.take((*envelope)["answer"].get<std::string>());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, json_text(list));
}

TEST(ReplyEnvelope, LargeTextWithBrokenUtf8IsRepaired) {
  AnswerStore store;
  std::string text(kLargeAnswerBytes, 'a');
  // Invalid UTF-8 just past the threshold: the stored body ends with U+FFFD's bytes where the 0xFF
  // was.
  text += "\xff";
  auto envelope = parse_json_text(resolve_envelope(Json(text), store));
  ASSERT_TRUE(envelope);
  auto answer = store.take((*envelope)["answer"].get<std::string>());
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->body.ends_with("a\xEF\xBF\xBD"));
}

// keep returns distinct, prefixed paths of a fixed length, and after clear a path kept before it
// no longer resolves.
TEST(AnswerStore, PathsAreUnguessableAndClearedWithTheDocument) {
  AnswerStore store;
  const auto a = store.keep({"a", true});
  const auto b = store.keep({"b", true});
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), kAnswerPathPrefix.size() + 32);
  EXPECT_FALSE(store.take(std::string(kAnswerPathPrefix) + "0"));
  store.clear();
  EXPECT_FALSE(store.take(a));
}

}  // namespace
}  // namespace wh
