/*
 * Tells a free port from one held by a back end of ours or by another program. The GET /version
 * probe is sent only after a first loopback connection shows that something listens.
 */
#include "backend/port_check.hpp"

#include <chrono>

#include "platform/tcp_probe.hpp"
#include "platform/utf8.hpp"

namespace wh {

std::string probe_request(std::uint16_t port) {
  return "GET /version HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: close\r\n\r\n";
}

bool is_backend_reply(std::string_view reply) {
  return reply.find("200") != std::string_view::npos &&
         reply.find("version") != std::string_view::npos;
}

PortState check_port(std::uint16_t port, std::chrono::milliseconds read_timeout) {
  // Nothing to connect to means nothing to ask.
  if (!connect_loopback(port)) return PortState::Free;

  // The probe goes over a fresh connection. Once a listener has been seen, any step that fails
  // counts as Busy, never as Free.
  auto socket = connect_loopback(port);
  if (!socket) return PortState::Busy;
  if (!send_all(*socket, probe_request(port))) return PortState::Busy;
  if (!set_read_timeout(*socket, read_timeout)) return PortState::Busy;
  auto reply = read_once(*socket, kProbeReplyBytes);
  if (!reply) return PortState::Busy;
  return is_backend_reply(decode_utf8_lossy(*reply)) ? PortState::OurBackend : PortState::Busy;
}

}  // namespace wh
