/*
 * Registers the workspace file and folder commands, each by its argument names and the function
 * that does the work. read_file_binary can also stream into a descriptor. The tree listing and the
 * folder watch's poll can also answer with ready JSON text, built from a walk that receives the
 * call's stop signal.
 */
#include "platform/json_text.hpp"
#include "workspace/commands.hpp"
#include "workspace/file_copy.hpp"
#include "workspace/file_ops.hpp"
#include "workspace/file_tree.hpp"
#include "workspace/tree_poll.hpp"
#include "workspace/workspace_info.hpp"

namespace wh {
namespace {
// Listings become JSON by moving their strings; a tree can hold many thousands of them.
std::expected<Json, std::string> listing_json(
    std::expected<std::vector<FileNode>, std::string>&& listing) {
  // On failure the error text is moved out unchanged and becomes the command's error.
  if (!listing) return std::unexpected(std::move(listing.error()));
  return file_nodes_json(std::move(*listing));
}
}  // namespace

std::vector<CommandEntry> file_commands() {
  std::vector<CommandEntry> commands;
  commands.push_back(make_command("read_file", read_file, PathArg{"path"}));
  commands.push_back(make_command("read_file_binary", read_file_binary, PathArg{"path"}));
  // This path decodes the same path argument itself and copies the file straight to out_fd. It
  // answers with the count copy_file_binary returns instead of holding the file in memory.
  commands.back().base64_of = [](const CommandCall& call,
                                 int out_fd) -> std::expected<std::size_t, std::string> {
    auto path = decode(PathArg{"path"}, call);
    if (!path) return std::unexpected(std::move(path.error()));
    return copy_file_binary(*path, out_fd);
  };
  commands.push_back(make_command(
      "write_file",
      [](std::string path, std::string_view content) { return write_file(path, content); },
      PathArg{"path"}, TextViewArg{"content"}));
  commands.push_back(make_command("create_file", create_file, PathArg{"path"}));
  commands.push_back(make_command("create_directory", create_directory, PathArg{"path"}));
  commands.push_back(make_command("delete_file", delete_file, PathArg{"path"}));
  commands.push_back(make_command("delete_directory", delete_directory, PathArg{"path"}));
  commands.push_back(
      make_command("rename_item", rename_item, PathArg{"oldPath"}, PathArg{"newPath"}));
  commands.push_back(
      make_command("move_item", move_item, PathArg{"sourcePath"}, PathArg{"destPath"}));
  commands.push_back(
      make_command("copy_item", copy_item, PathArg{"sourcePath"}, PathArg{"destPath"}));
  commands.push_back(make_command("path_exists", path_exists, PathArg{"path"}));
  commands.push_back(make_command("get_workspace_info", get_workspace_info, PathArg{"path"}));
  commands.push_back(make_command(
      "list_directory", [](std::string path) { return listing_json(list_directory(path)); },
      PathArg{"path"}));
  auto tree = make_command(
      "list_directory_tree",
      [](std::string path, std::uint64_t max_depth) {
        return listing_json(list_directory_tree(path, max_depth));
      },
      PathArg{"path"}, SizeArg{"maxDepth"});
  // The text path skips the Json tree: the listing is serialised straight into one string with the
  // same keys file_nodes_json gives, and call.stop is passed on to the walk.
  tree.json_text = [](const CommandCall& call) -> std::expected<std::string, std::string> {
    auto path = decode(PathArg{"path"}, call);
    if (!path) return std::unexpected(std::move(path.error()));
    auto max_depth = decode(SizeArg{"maxDepth"}, call);
    if (!max_depth) return std::unexpected(std::move(max_depth.error()));
    auto listing = list_directory_tree(*path, *max_depth, call.stop);
    if (!listing) return std::unexpected(std::move(listing.error()));
    std::string text;
    append_file_nodes_json(text, *listing);
    return text;
  };
  // An off-loop entry must have json_text set, which is why the text path above is filled in
  // first.
  tree.off_loop = true;
  commands.push_back(std::move(tree));

  // The folder watch's poll: the same listing, answered as its paths only when they changed.
  const auto poll_text = [](const CommandCall& call) -> std::expected<std::string, std::string> {
    auto path = decode(PathArg{"path"}, call);
    if (!path) return std::unexpected(std::move(path.error()));
    auto max_depth = decode(SizeArg{"maxDepth"}, call);
    if (!max_depth) return std::unexpected(std::move(max_depth.error()));
    auto since = decode(OptionalTextArg{"since"}, call);
    if (!since) return std::unexpected(std::move(since.error()));
    // Arguments are decoded in order, and the first that fails is the error. The optional since
    // text goes to poll_directory_tree, which returns the answer text itself.
    return poll_directory_tree(*path, *max_depth, *since, call.stop);
  };
  // One function serves both answers: the text answer returns poll_text's result as is, while the
  // value answer parses that same text back into Json, so the two cannot disagree.
  CommandEntry poll{"poll_directory_tree",
                    [poll_text](const CommandCall& call) -> CommandResult {
                      auto text = poll_text(call);
                      if (!text) return std::unexpected(std::move(text.error()));
                      return parse_json_text(std::move(*text));
                    },
                    poll_text, true};
  commands.push_back(std::move(poll));
  return commands;
}
}  // namespace wh
