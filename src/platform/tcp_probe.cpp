/*
 * Loopback TCP helpers for a one-shot exchange: connect_loopback opens the socket, send_all writes
 * the request, set_read_timeout bounds the reads that follow, and read_once takes one chunk of the
 * reply. Each failure comes back as the system's error text.
 */
#include "platform/tcp_probe.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.hpp"

namespace wh {

std::expected<UniqueFd, std::string> connect_loopback(std::uint16_t port) {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::unexpected(last_os_error_text());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    return std::unexpected(last_os_error_text());
  }
  return socket;
}

std::expected<void, std::string> send_all(const UniqueFd& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE, and because send
    // may accept only part of the bytes, the loop sends whatever remains.
    const auto sent = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error_text());
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

std::expected<void, std::string> set_read_timeout(const UniqueFd& socket,
                                                  std::chrono::milliseconds timeout) {
  timeval value{};
  // Splits milliseconds into seconds and microseconds, so 2500 ms gives 2 s and 500000 µs; a zero
  // timeout means the reads never time out.
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) < 0) {
    return std::unexpected(last_os_error_text());
  }
  return {};
}

std::expected<std::string, std::string> read_once(const UniqueFd& socket, std::size_t max_bytes) {
  std::vector<char> buffer(max_bytes, '\0');
  ssize_t got;
  do {
    // A zero return, meaning the peer closed, yields an empty string, while an expired receive
    // time-out returns -1 and becomes an error.
    got = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(last_os_error_text());
  return std::string(buffer.data(), static_cast<std::size_t>(got));
}

}  // namespace wh
