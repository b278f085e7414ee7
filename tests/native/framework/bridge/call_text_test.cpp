/*
 * Table-driven check of read_text_call. Each case is a JSON text with its expected command, args
 * and side flag, or, when the expected command is empty, the prefix of the refusal message. A last
 * call without the side out-pointer confirms that form also accepts a text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/bridge/call_text.hpp"

namespace wh {
namespace {

TEST(CallText, ReadsTheCallOrSaysWhyNot) {
  struct Case {
    std::string text;
    std::string command;  // empty: the text is refused
    // A missing args field reads as an empty object, while an explicit null stays a null Json, as
    // the list cases below show.
    Json args;
    // Only a JSON true sets this: the case with side 1 expects false.
    bool side;
    // Only a prefix is compared, so the parser's detail after the colon for non-JSON text is left
    // free.
    std::string error = {};
  };
  const std::vector<Case> cases = {
      {R"({"cmd":"path_exists","args":{"path":"/w/中"}})", "path_exists",
       Json::object({{"path", "/w/中"}}), false},
      {R"({"cmd":"list","side":true})", "list", Json::object(), true},
      {R"({"side":true,"cmd":"list","args":[1]})", "list", Json::array({1}), true},
      {R"({"cmd":"list","side":1})", "list", Json::object(), false},
      {R"({"cmd":"list","side":false,"args":null})", "list", Json(), false},
      {"not json", "", {}, false, "invalid bridge message: "},
      {R"({"cmd":3})", "", {}, false, "invalid bridge message: `cmd` must be a string"},
      {R"(["list"])", "", {}, false, "invalid bridge message: `cmd` must be a string"},
      {R"({"args":{}})", "", {}, false, "invalid bridge message: `cmd` must be a string"},
  };
  for (const auto& c : cases) {
    // Starts false for each case, so a text without a true side field must leave it false.
    bool side = false;
    const auto call = read_text_call(c.text, &side);
    if (c.command.empty()) {
      ASSERT_FALSE(call) << c.text;
      EXPECT_TRUE(call.error().starts_with(c.error)) << c.text << ": " << call.error();
      continue;
    }
    ASSERT_TRUE(call) << c.text << ": " << call.error();
    EXPECT_EQ(call->command, c.command) << c.text;
    EXPECT_EQ(call->args, c.args) << c.text;
    // A call read from text never carries a byte payload.
    EXPECT_FALSE(call->bytes_payload) << c.text;
    EXPECT_EQ(side, c.side) << c.text;
  }
  // A road that does not ask whether the page has the side channel.
  EXPECT_TRUE(read_text_call(R"({"cmd":"list","side":true})"));
}

}  // namespace
}  // namespace wh
