#pragma once
// Records keep their field order on the wire, so every JSON value here is ordered.
#include <nlohmann/json.hpp>

namespace wh {
using Json = nlohmann::ordered_json;

// dump() throws on invalid UTF-8; text reaching JSON has been decoded lossily, but replace anyway.
inline std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace wh
