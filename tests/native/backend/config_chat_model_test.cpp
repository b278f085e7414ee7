/*
 * Tests for parse_chat_model_yaml and read_global_chat_model_in. parse_chat_model_yaml reads
 * apiKey, apiUrl and model under wrenhaven.chatModel on top of a set of base values.
 * read_global_chat_model_in merges the profile's config.yml and chat-model.yml. Results are
 * compared as JSON, and the field order in the brace lists is apiKey, apiUrl, model.
 */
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

TEST(ChatModelYaml, ReadsValuesAsYamlDoes) {
  struct Case {
    const char* label;
    const char* text;
    GlobalChatModel expected;
  };
  // A '#' only starts a comment after a blank, so "sk-a#b c" stays whole. Keys match
  // case-sensitively and only under wrenhaven, then chatModel. A later key replaces an earlier
  // one, even with an empty value. With tab indents, the model line is taken but the apiKey line
  // is not.
  const Case cases[] = {
      {"plain values",
       "wrenhaven:\n  chatModel:\n    apiUrl: http://127.0.0.1:8080/v1\n    apiKey: sk-a#b c\n"
       "    model: 模型\n",
       {"sk-a#b c", "http://127.0.0.1:8080/v1", "模型"}},
      {"double quotes with escapes",
       "wrenhaven:\n  chatModel:\n    apiKey: \"a\\\"b\\\\c\"\n",
       {"a\"b\\c", "", ""}},
      {"single quotes",
       "wrenhaven:\n  chatModel:\n    apiKey: 'k'\n    model: 'it''s'\n",
       {"k", "", "it's"}},
      {"trailing comments",
       "wrenhaven: # root\n  chatModel:\n    apiKey: \"k\" # c\n    model: m # note\n",
       {"k", "", "m"}},
      {"any indentation YAML nests by", "wrenhaven:\n chatModel:\n   apiKey: k\n", {"k", "", ""}},
      {"crlf and a byte-order mark", "\xEF\xBB\xBFwrenhaven:\r\n  chatModel:\r\n    model: m\r\n",
       model_only("m")},
      {"blank lines inside",
       "wrenhaven:\n  chatModel:\n    apiUrl: u\n\n    model: m\n",
       {"", "u", "m"}},
      {"later key wins", "wrenhaven:\n  chatModel:\n    model: a\n    model: b\n", model_only("b")},
      {"later empty wins", "wrenhaven:\n  chatModel:\n    model: a\n    model:\n", {}},
      {"a list holds no text", "wrenhaven:\n  chatModel:\n    model: [a, b]\n", {}},
      {"chatModel elsewhere", "wrenhaven:\n  other: 1\nlater:\n  chatModel:\n    model: m\n", {}},
      {"unknown keys ignored", "wrenhaven:\n  chatModel:\n    models: x\n    apiurl: y\n", {}},
      {"not a mapping", "just text\n", {}},
      // Not YAML: read line by line, as such files always were.
      {"tab indents", "wrenhaven:\n\tchatModel:\n\t\t\t\tmodel: \"m\"\n\t\t\tapiKey: k\n",
       model_only("m")},
      {"two-blank keys end both sections",
       "wrenhaven:\n  chatModel:\n  apiUrl: u\n    model: m\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(shown(parse_chat_model_yaml(c.text, {})), shown(c.expected));
  }
  // Values without a key are kept as given.
  EXPECT_EQ(
      shown(parse_chat_model_yaml("wrenhaven:\n  chatModel:\n    apiKey: new\n", {"k", "u", "m"})),
      shown({"new", "u", "m"}));
}

TEST(GlobalChatModel, ConfigFillsWhatChatModelLeavesEmpty) {
  TempDir home;
  const fs::path folder = home / ".wrenhaven";
  // With neither file present, every field is empty.
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"","apiUrl":"","model":""})");

  write_file(folder / "config.yml",
             "wrenhaven:\n  chatModel:\n    apiUrl: cu\n    apiKey: ck\n    model: cm\n");
  write_file(folder / "chat-model.yml", "wrenhaven:\n  chatModel:\n    apiUrl: u\n    model:\n");
  // chat-model.yml wins field by field wherever it gives text; its empty model and missing apiKey
  // fall back to config.yml.
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"ck","apiUrl":"u","model":"cm"})");

  write_file(folder / "chat-model.yml", "wrenhaven:\n  chatModel:\n    apiUrl: \xff\n");
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"ck","apiUrl":"cu","model":"cm"})");  // not UTF-8: skipped
  fs::remove(folder / "config.yml");
  // config.yml is now a directory and cannot be read, and chat-model.yml is still not UTF-8, so
  // neither source gives a value.
  fs::create_directory(folder / "config.yml");
  EXPECT_EQ(shown(read_global_chat_model_in(home.path())),
            R"({"apiKey":"","apiUrl":"","model":""})");
}
}  // namespace wh
