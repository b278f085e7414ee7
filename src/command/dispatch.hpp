#pragma once
#include <functional>
#include <span>
#include <string_view>

#include "command/bridge_types.hpp"
#include "command/command.hpp"

namespace wh {

// How the bridge settles one request.
struct Responder {
  std::function<void(Json)> resolve;
  std::function<void(const Json&)> reject;
  std::function<void(std::string)> resolve_json_text;  // optional: an answer already written
  // Optional: settles with the Base64 of what fill appends to the descriptor given; false
  // (fill never called) where the bridge cannot take bytes for this call.
  std::function<bool(const Base64Fill& fill)> resolve_base64_of;
};

// Commands looked up by exact name.
class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandEntry> entries);
  const CommandEntry* find(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<CommandEntry> entries_;  // sorted by name
};

// Runs the named command if it is one of the table's and settles the request; false leaves an
// unknown name to the bridge, which rejects it as not found.
bool dispatch_command(const CommandTable& table, const CommandCall& call, const Responder& reply);

}  // namespace wh
