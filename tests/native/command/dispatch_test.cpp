/*
 * Tests dispatch_command against a table of probe commands, one per argument decoder, each echoing
 * what it decoded. call builds a CommandCall with an empty AppHandle and a Responder whose two
 * callbacks record whether the call resolved or was rejected, and with what JSON. The cases pin
 * down each decoder's exact rejection text, the way a failing command's own text passes through,
 * that unknown names are not handled, and that a bytes payload fails the first declared argument.
 */
#include <gtest/gtest.h>

#include "command/dispatch.hpp"

namespace wh {
namespace {
// handled is what dispatch_command returned; resolved and value are set by whichever Responder
// callback ran.
struct Answer {
  bool handled = false;
  bool resolved = false;
  Json value;
};

// A table of probe commands, one per argument kind, that echo what they decoded.
const CommandTable& probe_table() {
  // The immediately called lambda builds the table once, on first use, and all tests share it.
  static const CommandTable table([] {
    std::vector<CommandEntry> commands;
    commands.push_back(make_command("text", [](std::string v) { return v; }, TextArg{"value"}));
    commands.push_back(make_command(
        "opt", [](std::optional<std::string> v) { return v ? Json(*v) : Json("absent"); },
        OptionalTextArg{"value"}));
    commands.push_back(make_command("size", [](std::uint64_t v) { return v; }, SizeArg{"value"}));
    commands.push_back(make_command("u16", [](std::uint16_t v) { return v; }, U16Arg{"value"}));
    commands.push_back(make_command("bool", [](bool v) { return v; }, BoolArg{"value"}));
    commands.push_back(make_command(
        "list", [](std::vector<std::string> v) { return v; }, TextListArg{"value"}));
    commands.push_back(make_command("path", [](std::string v) { return v; }, PathArg{"value"}));
    commands.push_back(make_command(
        "optpath", [](std::optional<std::string> v) { return v ? Json(*v) : Json("absent"); },
        OptionalPathArg{"value"}));
    commands.push_back(make_command(
        "paths", [](std::vector<std::string> v) { return v; }, PathListArg{"value"}));
    // Two arguments are decoded from separate keys and the answer is their sum, so 1 and 2 give 3.
    // Keys that no argument names are ignored.
    commands.push_back(make_command(
        "two", [](std::uint16_t a, std::uint16_t b) { return a + b; }, U16Arg{"rows"},
        U16Arg{"cols"}));
    // A command that fails, whose error text must reach the caller unchanged.
    commands.push_back(make_command(
        "fails", []() -> std::expected<void, std::string> { return std::unexpected("读取日志失败: x"); }));
    // A command with no arguments and no result, which answers null whatever the arguments are.
    commands.push_back(make_command("none", [] {}));
    return commands;
  }());
  return table;
}

Answer call(std::string_view name, const Json& args, bool bytes = false) {
  Answer answer;
  AppHandle app;
  CommandCall request{name, args, bytes, app};
  // The first callback resolves and the second rejects; each uses the comma operator to set both
  // fields in one expression.
  Responder reply{[&](const Json& v) { answer.resolved = true, answer.value = v; },
                  [&](const Json& v) { answer.resolved = false, answer.value = v; }};
  answer.handled = dispatch_command(probe_table(), request, reply);
  return answer;
}
}  // namespace

TEST(Dispatch, DecodesEachKind) {
  struct Case {
    const char* command;
    const char* args;
    bool ok;
    const char* expect;  // the resolved JSON, or a part of the rejection text
  };
  // The size bounds are 0 and 18446744073709551615, the unsigned 64-bit maximum. 1e2 is refused as
  // floating point even though its value is whole. 65536 is one past the u16 maximum.
  const Case cases[] = {
      {"text", R"({"value":"héllo"})", true, R"("héllo")"},
      {"text", R"({"value":null})", false, "invalid type: null, expected a string"},
      {"text", R"({})", false, "command text missing required key value"},
      {"text", R"({"value":1})", false, "invalid type: integer `1`, expected a string"},
      {"opt", R"({"value":null})", true, R"("absent")"},
      {"opt", R"({})", true, R"("absent")"},
      {"opt", R"({"value":"x"})", true, R"("x")"},
      {"opt", R"({"value":5})", false, "expected a string"},
      {"size", R"({"value":18446744073709551615})", true, "18446744073709551615"},
      {"size", R"({"value":0})", true, "0"},
      {"size", R"({"value":-1})", false, "invalid value: integer `-1`"},
      {"size", R"({"value":1.5})", false, "floating point"},
      {"size", R"({"value":1e2})", false, "floating point"},
      {"size", R"({"value":"3"})", false, "invalid type: string \"3\""},
      {"u16", R"({"value":65535})", true, "65535"},
      {"u16", R"({"value":65536})", false, "invalid value: integer `65536`"},
      {"u16", R"({"value":-1})", false, "invalid value: integer `-1`"},
      {"bool", R"({"value":true})", true, "true"},
      {"bool", R"({"value":"true"})", false, "invalid type: string \"true\", expected a boolean"},
      {"bool", R"({"value":1})", false, "expected a boolean"},
      {"list", R"({"value":[]})", true, "[]"},
      {"list", R"({"value":["a","b"]})", true, R"(["a","b"])"},
      {"list", R"({"value":["a",1]})", false, "invalid type: integer `1`, expected a string"},
      {"list", R"({"value":"a"})", false, "expected a sequence of strings"},
      {"path", R"({"value":"/tmp/报告.md"})", true, R"("/tmp/报告.md")"},
      {"path", R"({"value":"/tmp/a\u0000.png"})", false, "a path holding a NUL character"},
      {"path", R"({"value":7})", false, "expected a string"},
      {"optpath", R"({})", true, R"("absent")"},
      {"optpath", R"({"value":"\u0000"})", false, "a path holding a NUL character"},
      {"paths", R"({"value":["a","b"]})", true, R"(["a","b"])"},
      {"paths", R"({"value":["a","b\u0000c"]})", false, "a path holding a NUL character"},
      {"two", R"({"rows":1,"cols":2,"extra":true})", true, "3"},
      {"two", R"({"rows":"x","cols":"y"})", false, "invalid args `rows` for command `two`"},
      {"none", R"({"anything":1})", true, "null"},
      {"none", R"(null)", true, "null"},
      {"fails", R"({})", false, "读取日志失败: x"},
  };
  // A resolved answer is compared as the whole dumped JSON. A rejection only has to contain the
  // expected part, because the full text also names the key and the command.
  for (const auto& c : cases) {
    const auto answer = call(c.command, Json::parse(c.args));
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    EXPECT_TRUE(answer.handled);
    EXPECT_EQ(answer.resolved, c.ok);
    if (c.ok) {
      EXPECT_EQ(dump_json(answer.value), c.expect);
    } else {
      ASSERT_TRUE(answer.value.is_string());
      EXPECT_NE(answer.value.get<std::string>().find(c.expect), std::string::npos)
          << answer.value.get<std::string>();
    }
  }
}

// A decoder rejection reads "invalid args `<key>` for command `<name>`: <decoder text>", while a
// command's own error passes through without that prefix.
TEST(Dispatch, RejectionNamesKeyAndCommand) {
  const auto answer = call("size", Json::parse(R"({"value":2.5})"));
  EXPECT_EQ(answer.value.get<std::string>(),
            "invalid args `value` for command `size`: invalid type: floating point `2.5`, "
            "expected an unsigned 64-bit integer");
  const auto missing = call("text", Json::object());
  EXPECT_EQ(missing.value.get<std::string>(),
            "invalid args `value` for command `text`: command text missing required key value");
  const auto failed = call("fails", Json::object());
  EXPECT_EQ(failed.value, Json("读取日志失败: x"));  // the command's own text, unchanged
}

TEST(Dispatch, SignedNonNegativeIntegersDecode) {
  // JSON built in code holds small numbers as signed integers.
  EXPECT_EQ(call("u16", Json{{"value", 7}}).value, Json(7));
  EXPECT_EQ(call("size", Json{{"value", 7}}).value, Json(7));
  EXPECT_FALSE(call("u16", Json{{"value", -7}}).resolved);
}

// Names must match exactly, so a different case, a trailing blank, a longer name or an empty name
// are not handled and stay with the caller.
TEST(Dispatch, UnknownNamesAreLeftToTheBridge) {
  for (const auto* name : {"Text", "text ", "texts", ""}) {
    EXPECT_FALSE(call(name, Json::object()).handled) << name;
  }
}

// With a bytes payload the first argument, rows, fails with its own message, while a command that
// takes no arguments still resolves.
TEST(Dispatch, BytesPayloadRejectsFirstArgument) {
  const auto answer = call("two", Json(), true);
  EXPECT_EQ(answer.value.get<std::string>(),
            "invalid args `rows` for command `two`: command two expected a value for key rows but "
            "the call used a bytes payload");
  EXPECT_TRUE(call("none", Json(), true).resolved);
}

}  // namespace wh
