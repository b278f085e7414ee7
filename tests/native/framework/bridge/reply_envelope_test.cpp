/*
 * Checks the reply envelope builders and the answer store. resolve_envelope and reject_envelope
 * give JSON text for small answers. For answers past kLargeAnswerBytes, the answer goes unescaped
 * in a separate payload and the envelope only flags it as text or json. single_text folds such a
 * payload into an AnswerStore and returns an envelope naming a path, whose answer take hands back
 * once.
 */
#include <gtest/gtest.h>

#include "framework/bridge/reply_envelope.hpp"
#include "platform/json_text.hpp"

namespace wh {
namespace {

TEST(ReplyEnvelope, SmallAnswersTravelInsideTheEnvelope) {
  Json info = Json::object();
  info["path"] = "/w";
  info["name"] = "w";
  const auto resolved = resolve_envelope(info);
  EXPECT_EQ(resolved.json, R"({"ok":true,"value":{"path":"/w","name":"w"}})");
  // Small answers carry no payload: the value sits inside json.
  EXPECT_FALSE(resolved.payload);
  // nullptr becomes an explicit null value, not a missing one.
  EXPECT_EQ(resolve_envelope(nullptr).json, R"({"ok":true,"value":null})");
  const auto rejected = reject_envelope(Json("读取文件失败: No such file"));
  EXPECT_EQ(rejected.json, R"({"ok":false,"error":"读取文件失败: No such file"})");
  EXPECT_FALSE(rejected.payload);
}

TEST(ReplyEnvelope, LargeAnswersTravelBesideItUnescaped) {
  // kLargeAnswerBytes of filler, then a quote, a multibyte character and a newline, so equality
  // with the payload shows these bytes travel raw, not JSON-escaped.
  std::string text(kLargeAnswerBytes, 'A');
  text += "\"中\n";
  auto resolved = resolve_envelope(Json(text));
  EXPECT_EQ(resolved.json, R"({"ok":true,"text":true})");
  EXPECT_EQ(resolved.payload, text);

  Json list = Json::array();
  for (int i = 0; i < 5000; ++i)
    list.push_back(Json::object({{"name", "n" + std::to_string(i)}, {"is_dir", false}}));
  resolved = resolve_envelope(list);
  EXPECT_EQ(resolved.json, R"({"ok":true,"json":true})");
  // For a large list the payload is exactly its json_text, and the envelope says json instead of
  // text.
  EXPECT_EQ(resolved.payload, json_text(list));

  std::string broken(kLargeAnswerBytes, 'a');
  // A lone 0xFF is not valid UTF-8, and the payload ends with the three bytes of U+FFFD in its
  // place.
  broken += "\xff";
  resolved = resolve_envelope(Json(broken));
  ASSERT_TRUE(resolved.payload);
  EXPECT_TRUE(resolved.payload->ends_with("a\xEF\xBF\xBD"));
}

// A posted call's answer is one response body: a large answer waits to be fetched, once.
TEST(ReplyEnvelope, OneTextRoadsFetchTheLargeAnswerOnce) {
  AnswerStore store;
  // A small answer passes through single_text as the same envelope and nothing is stored.
  EXPECT_EQ(single_text(resolve_envelope(true), store), R"({"ok":true,"value":true})");
  EXPECT_EQ(store.size(), 0u);
  const std::string text(kLargeAnswerBytes + 1, 'z');
  for (const bool is_text : {true, false}) {
    auto single = parse_json_text(single_text(
        is_text ? resolve_envelope(Json(text)) : resolve_envelope_text("[" + text.substr(2) + "]"),
        store));
    ASSERT_TRUE(single);
    EXPECT_EQ((*single)["text"], is_text);
    const auto path = (*single)["answer"].get<std::string>();
    EXPECT_TRUE(path.starts_with(kAnswerPathPrefix));
    auto answer = store.take(path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, is_text);
    EXPECT_EQ(answer->body.size(), text.size());
    // take removes the entry, so a second take of the same path finds nothing.
    EXPECT_FALSE(store.take(path));
  }
}

TEST(AnswerStore, PathsAreUnguessableAndClearedWithTheDocument) {
  AnswerStore store;
  const auto a = store.keep({"a", true});
  const auto b = store.keep({"b", true});
  EXPECT_NE(a, b);
  // A path is the prefix plus 32 characters.
  EXPECT_EQ(a.size(), kAnswerPathPrefix.size() + 32);
  // A path with the right prefix that keep never issued is refused.
  EXPECT_FALSE(store.take(std::string(kAnswerPathPrefix) + "0"));
  store.clear();
  EXPECT_FALSE(store.take(a));
}

}  // namespace
}  // namespace wh
