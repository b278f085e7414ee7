#pragma once
// Whether the back end's port is free, held by one of our back ends, or taken by another program.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace wh {
enum class PortState { Free, OurBackend, Busy };

inline constexpr std::size_t kProbeReplyBytes = 256;
// A listener that says nothing for this long is not one of ours.
inline constexpr std::chrono::milliseconds kProbeReadTimeout{2000};

// The GET /version request, CR LF line ends, no body.
std::string probe_request(std::uint16_t port);
// A reply is ours when it holds both "200" and "version".
bool is_backend_reply(std::string_view reply);
// Connects once to see whether anything listens; only a listener gets the probe.
PortState check_port(std::uint16_t port,
                     std::chrono::milliseconds read_timeout = kProbeReadTimeout);
}  // namespace wh
