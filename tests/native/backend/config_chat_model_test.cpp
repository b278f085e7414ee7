#include <gtest/gtest.h>

#include <filesystem>

#include "backend/global_chat_model.hpp"
#include "support/temp_dir.hpp"

namespace wh {
namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

namespace {
std::string shown(const GlobalChatModel& v) {
  return dump_json(Json(v));
}
GlobalChatModel model_only(std::string model) {
  return {"", "", std::move(model)};
}
}  // namespace

TEST(ChatModelYaml, SectionRules) {
  struct Case {
    const char* label;
    const char* text;
    GlobalChatModel expected;
  };
  const Case cases[] = {
      {"all three",
       "wrenhaven:\n  chatModel:\n    apiUrl: https://x/v1\n    apiKey: k\n    model: m\n",
       {"k", "https://x/v1", "m"}},
      {"two-blank keys end both sections",
       "wrenhaven:\n  chatModel:\n  apiUrl: u\n    model: m\n",
       {}},
      {"blank lines do not end it",
       "wrenhaven:\n  chatModel:\n    apiUrl: u\n\n  \t\n    model: m\n",
       {"", "u", "m"}},
      {"quotes and comments",
       "wrenhaven:\n  chatModel:\n    apiUrl: \"u\"\n    apiKey: 'k'\n"
       "    model: m # note\n",
       {"'k'", "u", "m # note"}},
      {"later model wins", "wrenhaven:\n  chatModel:\n    model: a\n    model: b\n",
       model_only("b")},
      {"later empty wins", "wrenhaven:\n  chatModel:\n    model: a\n    model:\n", {}},
      {"chatModel under a later key",
       "wrenhaven:\n  other: 1\nlater:\n  chatModel:\n    model: m\n", model_only("m")},
      {"a closed chat section closes the outer one",
       "wrenhaven:\n  chatModel:\n    model: a\nnext:\n  chatModel:\n    model: b\n",
       model_only("a")},
      {"chatModel before wrenhaven", "chatModel:\n    model: m\nwrenhaven:\n", {}},
      {"wrenhaven again closes the chat section",
       "wrenhaven:\n  chatModel:\n  wrenhaven:\n    model: m\n",
       {}},
      {"tabs count one byte each", "wrenhaven:\n\tchatModel:\n\t\t\t\tmodel: m\n\t\t\tapiKey: k\n",
       model_only("m")},
      {"repeated key", "wrenhaven:\n  chatModel:\n    model:model: m\n", model_only("m")},
      {"text after the section keys, crlf",
       "wrenhaven: # root\r\n  chatModel: {}\r\n    model: m\r\n", model_only("m")},
      {"unknown keys ignored", "wrenhaven:\n  chatModel:\n    models: x\n    apiurl: y\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(shown(parse_chat_model_yaml(c.text, {})), shown(c.expected));
  }
  // Values without a key line are kept as given.
  EXPECT_EQ(
      shown(parse_chat_model_yaml("wrenhaven:\n  chatModel:\n    apiKey: new\n", {"k", "u", "m"})),
      shown({"new", "u", "m"}));
}

TEST(GlobalChatModel, ConfigFillsWhatChatModelLeavesEmpty) {
  TempDir home;
  const fs::path folder = home / ".wrenhaven";
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"","apiUrl":"","model":""})");

  write_file(folder / "config.yml",
             "wrenhaven:\n  chatModel:\n    apiUrl: cu\n    apiKey: ck\n    model: cm\n");
  write_file(folder / "chat-model.yml", "wrenhaven:\n  chatModel:\n    apiUrl: u\n    model:\n");
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"ck","apiUrl":"u","model":"cm"})");

  write_file(folder / "chat-model.yml", "wrenhaven:\n  chatModel:\n    apiUrl: \xff\n");
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"ck","apiUrl":"cu","model":"cm"})");  // not UTF-8: skipped
  fs::remove(folder / "config.yml");
  fs::create_directory(folder / "config.yml");
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"","apiUrl":"","model":""})");
}
}  // namespace wh
