#pragma once
// One call from the page as the bridge hands it on, and what settles it.
#include <functional>
#include <map>
#include <string>

#include "command/bridge_types.hpp"
#include "platform/json.hpp"

namespace wh {

struct InvokeRequest {
  std::string command;
  Json args;
  bool bytes_payload = false;
};

// Settles one request; either function may be called once, on the main thread, now or later.
// The value is taken by value so that a large text moves on instead of being copied.
struct InvokeReply {
  std::function<void(Json)> resolve;
  std::function<void(const Json&)> reject;
  std::function<void(std::string)> resolve_json_text;  // the value already written as JSON text
  // The Base64 of what fill appends; false (fill not called) where this road is closed.
  std::function<bool(const Base64Fill& fill)> resolve_base64_of;
};

// Returns false for a name it does not serve; the bridge then rejects it as not found.
using InvokeHandler = std::function<bool(const InvokeRequest&, const InvokeReply&)>;

// A plug-in service: its operations by name.
using PluginOp = std::function<void(const Json& args, const InvokeReply& reply)>;
using PluginService = std::map<std::string, PluginOp, std::less<>>;

}  // namespace wh
