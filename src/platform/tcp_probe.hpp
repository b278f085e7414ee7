#pragma once
// Plain TCP to the loopback host: the pieces of a one-shot request and reply.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.hpp"

namespace wh {
// A connection to 127.0.0.1 on the port; blocks without a time-out of its own.
std::expected<UniqueFd, std::string> connect_loopback(std::uint16_t port);
// Sends every byte; a peer that has gone away is an error, never a signal.
std::expected<void, std::string> send_all(const UniqueFd& socket, std::string_view bytes);
std::expected<void, std::string> set_read_timeout(const UniqueFd& socket,
                                                  std::chrono::milliseconds timeout);
// One read of at most max_bytes; empty when the peer has closed. A time-out is an error.
std::expected<std::string, std::string> read_once(const UniqueFd& socket, std::size_t max_bytes);
}  // namespace wh
