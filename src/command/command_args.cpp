/*
 * Decodes command arguments out of a call's JSON object, with one decoder per kind. Each decoder
 * turns an absent key, a wrong type or an out-of-range value into a rejection text that names the
 * key and the command. Every keyed decoder goes through member, so a bytes payload rejects them
 * all. The path decoders reuse the text decoders and add a NUL scan, while the handle and stop
 * decoders never fail.
 */
#include "command/command.hpp"

namespace wh {
namespace {
// Common prefix of every rejection. For example, key port and command start_backend give "invalid
// args `port` for command `start_backend`: " followed by the reason.
std::string invalid(const CommandCall& call, std::string_view key, const std::string& why) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += call.command;
  text += "`: ";
  text += why;
  return text;
}

// Describes the offending value for a message, showing scalars as JSON text: the string abc
// becomes string "abc" with its quotes, and 7 becomes integer `7`, while arrays and objects show
// no contents.
std::string type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
      return "string " + dump_json(value);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + dump_json(value) + "`";
    case Json::value_t::number_float:
      return "floating point `" + dump_json(value) + "`";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// The member under key, or the rejection for a missing value / a bytes payload.
std::expected<const Json*, std::string> member(const CommandCall& call, std::string_view key,
                                               bool optional) {
  // A bytes payload has no keys at all, so every keyed decoder is rejected, optional ones
  // included.
  if (call.bytes_payload) {
    return std::unexpected(invalid(call, key,
                                   "command " + std::string(call.command) +
                                       " expected a value for key " + std::string(key) +
                                       " but the call used a bytes payload"));
  }
  const Json* found = nullptr;
  // Arguments that are not an object are treated as holding no keys, rather than being rejected by
  // type.
  if (call.args.is_object()) {
    auto it = call.args.find(key);
    if (it != call.args.end()) found = &*it;
  }
  if (!optional && found == nullptr) {
    return std::unexpected(invalid(
        call, key,
        "command " + std::string(call.command) + " missing required key " + std::string(key)));
  }
  // For an optional key this may be null, meaning the key is absent.
  return found;
}

std::string wrong_type(const CommandCall& call, std::string_view key, const Json& value,
                       std::string_view expected) {
  return invalid(call, key,
                 "invalid type: " + type_name(value) + ", expected " + std::string(expected));
}
}  // namespace

std::expected<std::string, std::string> decode(const TextArg& arg, const CommandCall& call) {
  auto value = member(call, arg.key, false);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string())
    return std::unexpected(wrong_type(call, arg.key, **value, "a string"));
  return (*value)->get<std::string>();
}

std::expected<std::string_view, std::string> decode(const TextViewArg& arg,
                                                    const CommandCall& call) {
  auto value = member(call, arg.key, false);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string())
    return std::unexpected(wrong_type(call, arg.key, **value, "a string"));
  // The view points into call.args and dangles once the arguments are freed after the call.
  return std::string_view((*value)->get_ref<const std::string&>());
}

std::expected<std::optional<std::string>, std::string> decode(const OptionalTextArg& arg,
                                                              const CommandCall& call) {
  auto value = member(call, arg.key, true);
  if (!value) return std::unexpected(value.error());
  // A missing key and JSON null both decode to an empty optional; any other non-string is still
  // rejected.
  if (*value == nullptr || (*value)->is_null()) return std::optional<std::string>();
  if (!(*value)->is_string())
    return std::unexpected(wrong_type(call, arg.key, **value, "a string"));
  return std::optional<std::string>((*value)->get<std::string>());
}

std::expected<std::uint64_t, std::string> decode(const SizeArg& arg, const CommandCall& call) {
  auto value = member(call, arg.key, false);
  if (!value) return std::unexpected(value.error());
  const Json& v = **value;
  // Parsed text stores non-negative integers unsigned; built JSON may hold them signed.
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0))
    return v.get<std::uint64_t>();
  // Only negative integers reach here: for example, -3 gives invalid value: integer `-3`. A float
  // such as 1.5 falls through to the type message.
  if (v.is_number_integer()) {
    return std::unexpected(invalid(
        call, arg.key,
        "invalid value: integer `" + dump_json(v) + "`, expected an unsigned 64-bit integer"));
  }
  return std::unexpected(wrong_type(call, arg.key, v, "an unsigned 64-bit integer"));
}

std::expected<std::uint16_t, std::string> decode(const U16Arg& arg, const CommandCall& call) {
  auto value = member(call, arg.key, false);
  if (!value) return std::unexpected(value.error());
  const Json& v = **value;
  // Both signed and unsigned JSON integers pass is_number_integer. For example, 8080 decodes,
  // while 70000 and -1 get the range message and "80" gets the type message.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 65535)
    return static_cast<std::uint16_t>(v.get<std::int64_t>());
  if (v.is_number_integer()) {
    return std::unexpected(invalid(
        call, arg.key,
        "invalid value: integer `" + dump_json(v) + "`, expected an integer from 0 to 65535"));
  }
  return std::unexpected(wrong_type(call, arg.key, v, "an integer from 0 to 65535"));
}

std::expected<bool, std::string> decode(const BoolArg& arg, const CommandCall& call) {
  auto value = member(call, arg.key, false);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_boolean())
    return std::unexpected(wrong_type(call, arg.key, **value, "a boolean"));
  return (*value)->get<bool>();
}

std::expected<std::vector<std::string>, std::string> decode(const TextListArg& arg,
                                                            const CommandCall& call) {
  auto value = member(call, arg.key, false);
  if (!value) return std::unexpected(value.error());
  const Json& v = **value;
  if (!v.is_array()) return std::unexpected(wrong_type(call, arg.key, v, "a sequence of strings"));
  std::vector<std::string> items;
  items.reserve(v.size());
  for (const auto& item : v) {
    // One element of the wrong type rejects the whole list, and the message names that element's
    // type, not the list's.
    if (!item.is_string()) return std::unexpected(wrong_type(call, arg.key, item, "a string"));
    items.push_back(item.get<std::string>());
  }
  return items;
}

namespace {
std::string holds_nul(const CommandCall& call, std::string_view key) {
  return invalid(call, key,
                 "invalid value: a path holding a NUL character, expected a path without NUL");
}
}  // namespace

std::expected<std::string, std::string> decode(const PathArg& arg, const CommandCall& call) {
  // Type and key errors from the text decoder pass through unchanged; the NUL scan runs only on
  // decoded text.
  auto text = decode(TextArg{arg.key}, call);
  if (text && text->find('\0') != std::string::npos)
    return std::unexpected(holds_nul(call, arg.key));
  return text;
}

std::expected<std::optional<std::string>, std::string> decode(const OptionalPathArg& arg,
                                                              const CommandCall& call) {
  auto text = decode(OptionalTextArg{arg.key}, call);
  // An absent or null path skips the NUL scan.
  if (text && *text && (*text)->find('\0') != std::string::npos)
    return std::unexpected(holds_nul(call, arg.key));
  return text;
}

std::expected<std::vector<std::string>, std::string> decode(const PathListArg& arg,
                                                            const CommandCall& call) {
  auto items = decode(TextListArg{arg.key}, call);
  if (!items) return items;
  // A NUL in any one item rejects the whole list.
  for (const auto& item : *items)
    if (item.find('\0') != std::string::npos) return std::unexpected(holds_nul(call, arg.key));
  return items;
}

// Never fails and reads no key, so it works for bytes payloads too. The handle is copied out of
// the call.
std::expected<AppHandle, std::string> decode(const AppHandleArg&, const CommandCall& call) {
  return call.app;
}

// The call's stop token. When the bridge sets none, it is default-constructed and can never be
// stopped.
std::expected<std::stop_token, std::string> decode(const StopArg&, const CommandCall& call) {
  return call.stop;
}

}  // namespace wh
