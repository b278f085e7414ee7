/*
 * Looks up a command in a table that is sorted by name once, when it is built. It then settles the
 * request through the first path that both the entry and the responder support. JSON text comes
 * first, run on worker threads when the entry is off-loop and workers exist. Base64 bytes come
 * next, and the plain handler is the last resort.
 */
#include "command/dispatch.hpp"

#include <algorithm>

#include "command/off_loop.hpp"

namespace wh {

CommandTable::CommandTable(std::vector<CommandEntry> entries) : entries_(std::move(entries)) {
  std::ranges::sort(entries_, {}, &CommandEntry::name);
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  // lower_bound lands on the first name not less than the one asked for, so a different name there
  // means that no entry has it.
  auto it = std::ranges::lower_bound(entries_, name, {}, &CommandEntry::name);
  if (it == entries_.end() || it->name != name) return nullptr;
  return &*it;
}

bool dispatch_command(const CommandTable& table, const CommandCall& call, const Responder& reply) {
  const auto* entry = table.find(call.command);
  if (entry == nullptr) return false;
  if (entry->json_text && reply.resolve_json_text) {
    if (entry->off_loop && call.app.workers != nullptr) {
      call.app.workers->answer(*entry, call, reply);
      return true;
    }
    auto text = entry->json_text(call);
    if (text) {
      reply.resolve_json_text(std::move(*text));
    } else {
      reply.reject(Json(text.error()));
    }
    return true;
  }
  // A false from resolve_base64_of, meaning the bridge cannot take bytes here, falls through to
  // the plain handler.
  if (entry->base64_of && reply.resolve_base64_of &&
      reply.resolve_base64_of([&](int fd) { return entry->base64_of(call, fd); }))
    return true;
  auto result = entry->handler(call);
  if (result) {
    reply.resolve(std::move(*result));
  } else {
    reply.reject(Json(result.error()));
  }
  return true;
}

}  // namespace wh
