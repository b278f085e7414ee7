#include <gtest/gtest.h>

#include "backend/port_check.hpp"
#include "supervision_support.hpp"

namespace wh {
namespace {
using Messages = std::vector<std::string>;

TEST(Probe, RequestBytesAndAcceptedReplies) {
  EXPECT_EQ(probe_request(4808),
            "GET /version HTTP/1.1\r\nHost: 127.0.0.1:4808\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(probe_request(80),
            "GET /version HTTP/1.1\r\nHost: 127.0.0.1:80\r\nConnection: close\r\n\r\n");
  struct Case {
    const char* reply;
    bool accepted;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\n{\"version\":\"1\"}", true},
      {"version 200", true},                                  // anywhere, in any order
      {"HTTP/1.1 200 OK\r\n\r\n{\"Version\":\"1\"}", false},  // case counts
      {"HTTP/1.1 404 Not Found\r\n\r\n{\"version\":\"1\"}", false},
      {"HTTP/1.1 200 OK\r\n\r\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_backend_reply(c.reply), c.accepted) << c.reply;
}

class PortCheck : public test::SupervisionTest {};

TEST_F(PortCheck, OurBackendIsReusedAndNothingIsStored) {
  test::FakeBackend backend("ok");
  ASSERT_NE(backend.port(), 0);
  const auto port = std::to_string(backend.port());
  EXPECT_EQ(start_backend_in(env_, "", backend.port()), 0u);
  EXPECT_EQ(log_.messages(), Messages{"[wrenhaven] Port " + port +
                                      " already occupied by wrenhaven backend, reusing"});
  EXPECT_FALSE(std::filesystem::exists(server_log()));
  EXPECT_EQ(backend_status(), false);
  EXPECT_TRUE(stop_backend());
  EXPECT_EQ(log_.messages().size(), 1u);  // nothing was stopped
}

TEST_F(PortCheck, AnyOtherListenerMakesThePortBusy) {
  // The search path holds a back end that would start: none must be.
  test::write_script(temp_ / "path" / "wrenhaven", "#!/bin/sh\n");
  struct Case {
    const char* mode;
    bool waits;  // only a silent listener runs into the read time-out
  };
  const Case cases[] = {
      {"no-version", false}, {"long-headers", false}, {"close", false}, {"silent", true}};
  for (const auto& c : cases) {
    test::FakeBackend backend(c.mode);
    ASSERT_NE(backend.port(), 0) << c.mode;
    const std::string message =
        "端口 " + std::to_string(backend.port()) + " 已被其他程序占用，请先关闭占用该端口的程序";
    const auto before = log_.messages().size();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(start_backend_in(env_, "", backend.port()), std::unexpected(message)) << c.mode;
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(waited >= std::chrono::milliseconds(1900), c.waits) << c.mode;
    const auto messages = log_.messages();
    EXPECT_EQ(Messages(messages.begin() + static_cast<long>(before), messages.end()),
              Messages{"[wrenhaven] ERROR: " + message})
        << c.mode;
  }
  EXPECT_FALSE(std::filesystem::exists(server_log()));
  EXPECT_EQ(backend_status(), false);
}

TEST_F(PortCheck, FreePortGoesOnToDiscovery) {
  const auto port = test::free_port();
  EXPECT_EQ(check_port(port), PortState::Free);
  env_.profile_folder = std::nullopt;
  (void)start_backend_in(env_, "", port);
  ASSERT_FALSE(log_.messages().empty());
  EXPECT_EQ(log_.messages().front(), "[wrenhaven] No wrenhaven command or JAR found");
}

}  // namespace
}  // namespace wh
