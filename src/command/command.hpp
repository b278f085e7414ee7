#pragma once
// The shape of a named command: its argument decoders, its handler and how results become JSON.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "command/bridge_types.hpp"
#include "platform/json.hpp"

namespace wh {

// What the bridge hands a command for sending events to the page. emit must be safe to call
// from any thread.
class OffLoopWorkers;

struct AppHandle {
  std::function<void(const std::string& event, const Json& payload,
                     const EventWithdrawn& withdrawn)>
      emit;
  // Runs a task on the event loop soon; safe to call from any thread. Empty where there is no
  // loop (tests): commands then answer on the thread that called them.
  std::function<void(std::function<void()> task)> post;
  // Owns the threads of commands answered off the loop; null where there is none (tests):
  // those commands then answer on the thread that called them. Outlives every call.
  OffLoopWorkers* workers = nullptr;
};

// One request as the bridge hands it over.
struct CommandCall {
  std::string_view command;
  const Json& args;
  bool bytes_payload = false;  // the page sent raw bytes instead of an arguments object
  const AppHandle& app;
  // Set when the answer is no longer wanted (the window quits): a long listing stops early.
  std::stop_token stop = {};
};

// A resolved JSON value, or the rejection text.
using CommandResult = std::expected<Json, std::string>;
using CommandHandler = std::function<CommandResult(const CommandCall&)>;

// The same answer written straight as JSON text: a large listing then never becomes thousands
// of JSON nodes on its way to the page.
using JsonTextHandler = std::function<std::expected<std::string, std::string>(const CommandCall&)>;

// A text answer that is the Base64 of bytes: the handler appends those bytes to out_fd and the
// bridge has them encoded where that costs least (in the page's own process, when it can).
using Base64BytesHandler =
    std::function<std::expected<std::size_t, std::string>(const CommandCall&, int out_fd)>;

struct CommandEntry {
  std::string name;
  CommandHandler handler;
  JsonTextHandler json_text;  // when set, the bridge answers through it instead
  // json_text reads nothing but its arguments and the disk: it may run on a worker thread, so
  // a long listing never holds up the window's event loop.
  bool off_loop = false;
  Base64BytesHandler base64_of;  // when set, and the bridge takes bytes, instead of handler
  // Off the loop without waiting for a disk slot: it waits on another machine, and a long
  // wait there must not hold up the listings.
  bool waits_on_network = false;
};

// Argument decoders, one per kind; each names its key.
struct TextArg {
  std::string_view key;
  using value_type = std::string;
};
// The text inside the call's arguments, valid while the call runs: a large text that is only
// passed on is never copied.
struct TextViewArg {
  std::string_view key;
  using value_type = std::string_view;
};
struct OptionalTextArg {
  std::string_view key;
  using value_type = std::optional<std::string>;
};
struct SizeArg {
  std::string_view key;
  using value_type = std::uint64_t;
};
struct U16Arg {
  std::string_view key;
  using value_type = std::uint16_t;
};
struct BoolArg {
  std::string_view key;
  using value_type = bool;
};
struct TextListArg {
  std::string_view key;
  using value_type = std::vector<std::string>;
};
// File-system paths: text that must not hold NUL, which the system calls would read as the
// end of the path (a different file than the one named).
struct PathArg {
  std::string_view key;
  using value_type = std::string;
};
struct OptionalPathArg {
  std::string_view key;
  using value_type = std::optional<std::string>;
};
struct PathListArg {
  std::string_view key;
  using value_type = std::vector<std::string>;
};
struct AppHandleArg {
  using value_type = AppHandle;
};
// The call's stop token, for a command that may run long.
struct StopArg {
  using value_type = std::stop_token;
};

std::expected<std::string, std::string> decode(const TextArg&, const CommandCall&);
std::expected<std::string_view, std::string> decode(const TextViewArg&, const CommandCall&);
std::expected<std::optional<std::string>, std::string> decode(const OptionalTextArg&,
                                                              const CommandCall&);
std::expected<std::uint64_t, std::string> decode(const SizeArg&, const CommandCall&);
std::expected<std::uint16_t, std::string> decode(const U16Arg&, const CommandCall&);
std::expected<bool, std::string> decode(const BoolArg&, const CommandCall&);
std::expected<std::vector<std::string>, std::string> decode(const TextListArg&, const CommandCall&);
std::expected<std::string, std::string> decode(const PathArg&, const CommandCall&);
std::expected<std::optional<std::string>, std::string> decode(const OptionalPathArg&,
                                                              const CommandCall&);
std::expected<std::vector<std::string>, std::string> decode(const PathListArg&, const CommandCall&);
std::expected<AppHandle, std::string> decode(const AppHandleArg&, const CommandCall&);
std::expected<std::stop_token, std::string> decode(const StopArg&, const CommandCall&);

namespace detail {
template <typename T>
struct is_expected : std::false_type {};
template <typename T, typename E>
struct is_expected<std::expected<T, E>> : std::true_type {};

template <typename R>
CommandResult to_command_result(R&& value) {
  using V = std::remove_cvref_t<R>;
  if constexpr (is_expected<V>::value) {
    if (!value) return std::unexpected(std::string(value.error()));
    if constexpr (std::is_void_v<typename V::value_type>) {
      return Json(nullptr);
    } else {
      return Json(*std::forward<R>(value));
    }
  } else {
    return Json(std::forward<R>(value));
  }
}
}  // namespace detail

// A command from a function and the decoders of its arguments in declared order. Decoding
// stops at the first argument that fails; the function runs only when all succeed.
template <typename F, typename... Decoders>
CommandEntry make_command(std::string name, F fn, Decoders... decoders) {
  auto handler = [fn = std::move(fn), decoders...](const CommandCall& call) -> CommandResult {
    std::tuple<std::optional<typename Decoders::value_type>...> values;
    std::string error;
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      auto step = [&](auto& slot, const auto& decoder) {
        auto decoded = decode(decoder, call);
        if (!decoded) {
          error = std::move(decoded.error());
          return false;
        }
        slot.emplace(std::move(*decoded));
        return true;
      };
      (void)step;  // unused by commands without arguments
      return (step(std::get<I>(values), std::get<I>(std::tie(decoders...))) && ...);
    }
    (std::index_sequence_for<Decoders...>{});
    if (!ok) return std::unexpected(std::move(error));
    return std::apply(
        [&](auto&... slots) -> CommandResult {
          if constexpr (std::is_void_v<decltype(fn(std::move(*slots)...))>) {
            fn(std::move(*slots)...);
            return Json(nullptr);
          } else {
            return detail::to_command_result(fn(std::move(*slots)...));
          }
        },
        values);
  };
  return CommandEntry{std::move(name), std::move(handler)};
}

}  // namespace wh
