/*
 * Checks how FileNode records are ordered, written as JSON and given child paths. sort_file_nodes
 * puts folders before files, orders each group by the lowercased bytes that file_name_key returns,
 * and keeps the input order for equal keys. compare_file_nodes must give the same answers as the
 * sort. In JSON, a node always writes name, path, is_dir and children in that order, and unset
 * children become null. child_path joins a folder and a name with exactly one "/".
 */
#include <gtest/gtest.h>

#include "platform/json.hpp"
#include "workspace/file_node.hpp"

namespace wh {
namespace {
// Builds a node with an empty path; the empty braces leave children unset, which is the state a
// file or an unlisted folder has.
FileNode node(std::string name, bool is_dir) {
  return FileNode{std::move(name), "", is_dir, {}};
}

TEST(FilesOrder, FoldersFirstThenFullLowerCaseBytesStable) {
  // Listing order on input; equal keys (README/readme, Ä/ä) must keep it.
  std::vector<FileNode> nodes = {
      node("readme", false),    node("b.txt", false),    node("README", false),
      node("Zeta", true),       node("alpha", false),    node("iz", false),
      node("\xC4\xB0x", false),  // İx → i̇x
      node("ia", false),        node("ab", true),        node("a", true),
      node("\xC3\xA4", false),  node("\xC3\x84", false), node("Ab", true),
  };
  // Folders come first, so "Zeta" sorts before "alpha" even though its key "zeta" is greater.
  // Among the folders, "ab" and "Ab" share the key "ab", and "ab" stays first because it came
  // first in the input.
  sort_file_nodes(nodes);
  std::vector<std::string> names;
  for (const auto& n : nodes) names.push_back(n.name);
  // Under the full mapping İ lowers to "i" + U+0307, whose bytes sort after every ASCII letter;
  // the simple mapping would put it between "ia" and "iz".
  EXPECT_EQ(names,
            (std::vector<std::string>{"a", "ab", "Ab", "Zeta", "alpha", "b.txt", "ia", "iz",
                                      "\xC4\xB0x", "readme", "README", "\xC3\xA4", "\xC3\x84"}));
}

TEST(FilesOrder, CompareAgreesWithTheSort) {
  EXPECT_TRUE(compare_file_nodes(node("Zeta", true), node("alpha", false)));
  EXPECT_FALSE(compare_file_nodes(node("alpha", false), node("Zeta", true)));
  // Keys "ab" and "abc": a key that is a prefix of another sorts first.
  EXPECT_TRUE(compare_file_nodes(node("ab", false), node("ABC", false)));  // a prefix first
  // Equal keys compare false in both directions, which is what lets the sort keep the input order.
  EXPECT_FALSE(compare_file_nodes(node("README", false), node("readme", false)));
  EXPECT_FALSE(compare_file_nodes(node("readme", false), node("README", false)));
  EXPECT_EQ(file_name_key("\xC3\x89"
                          "COLE"),
            "\xC3\xA9"
            "cole");  // ÉCOLE
}

TEST(FilesOrder, JsonKeepsFieldOrderAndNullChildren) {
  // Children is set to a one-element vector, so it is written as an array, while the inner node's
  // unset children are written as null.
  FileNode tree{"src", "/w/src", true, std::vector<FileNode>{node("a.c", false)}};
  tree.children->front().path = "/w/src/a.c";
  EXPECT_EQ(dump_json(Json(tree)),
            R"({"name":"src","path":"/w/src","is_dir":true,"children":[{"name":"a.c",)"
            R"("path":"/w/src/a.c","is_dir":false,"children":null}]})");
  // file_nodes_json writes each node exactly as Json(node) does, inside one array.
  EXPECT_EQ(dump_json(file_nodes_json({tree})), "[" + dump_json(Json(tree)) + "]");
  EXPECT_EQ(dump_json(Json(WorkspaceInfo{"/w/proj", "proj"})),
            R"({"path":"/w/proj","name":"proj"})");
}

TEST(FilesOrder, ChildPathsTakeOneSeparator) {
  EXPECT_EQ(child_path("/w/proj", "src"), "/w/proj/src");
  EXPECT_EQ(child_path("/w/proj/", "src"), "/w/proj/src");
  // The root already ends in "/", so no second separator is added.
  EXPECT_EQ(child_path("/", "etc"), "/etc");
  // A backslash is not treated as a separator: both strings are kept byte for byte and joined with
  // "/".
  EXPECT_EQ(child_path("/w\\x", "a\\b"), "/w\\x/a\\b");
}
}  // namespace
}  // namespace wh
