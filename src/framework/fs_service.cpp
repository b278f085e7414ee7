#include "framework/app_state.hpp"

namespace wh {
namespace {
std::string first_path(const Json& args) {
  for (const char* key : {"path", "oldPath", "fromPath"}) {
    auto it = args.find(key);
    if (it != args.end() && it->is_string()) return it->get<std::string>();
  }
  return {};
}
}  // namespace

// The file-system service admits only paths added to its scope while the program runs, and
// nothing adds any; it has no watch operation at all, so a watch request is "not found".
PluginService fs_service() {
  PluginService s;
  for (const char* op : {"exists", "mkdir", "read_dir", "read_file", "read_text_file",
                         "read_text_file_lines", "read_text_file_lines_next", "remove", "rename",
                         "write_text_file"}) {
    s[op] = [](const Json& args, const InvokeReply& r) {
      r.reject(Json("forbidden path: " + first_path(args)));
    };
  }
  return s;
}

}  // namespace wh
