#pragma once
// TCP sockets on 127.0.0.1 at ports of the system's choosing, for stand-in servers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/unique_fd.hpp"

namespace wh::test {
struct LoopbackSocket {
  UniqueFd fd;
  std::uint16_t port = 0;
};

// A stream socket bound to a free loopback port, not yet listening.
inline LoopbackSocket bind_loopback() {
  LoopbackSocket bound{UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(bound.fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(bound.fd.get(), reinterpret_cast<sockaddr*>(&address), &size);
  bound.port = ntohs(address.sin_port);
  return bound;
}

// Hands every connection to `serve`, one after another on a thread of its own, until dropped.
class LoopbackListener {
 public:
  explicit LoopbackListener(std::function<void(UniqueFd client)> serve) : socket_(bind_loopback()) {
    ::listen(socket_.fd.get(), 8);
    server_ = std::thread([this, serve = std::move(serve)] {
      while (true) {
        UniqueFd client(::accept4(socket_.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) return;
        serve(std::move(client));
      }
    });
  }
  ~LoopbackListener() {
    // Ends the accept that the thread waits in.
    ::shutdown(socket_.fd.get(), SHUT_RDWR);
    server_.join();
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return socket_.port; }
  std::string http_url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
  }

 private:
  LoopbackSocket socket_;
  std::thread server_;
};
}  // namespace wh::test
