/*
 * Tests the port check that tells whether a port holds this application's back end, some other
 * listener, or nothing, and how start_backend_in acts on each answer. The probe request text and
 * the reply matcher are checked directly. The fixture tests run FakeBackend listeners in several
 * modes through check_port and start_backend_in, then read the captured shell log, the server log
 * file and backend_status.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "backend/port_check.hpp"
#include "supervision_support.hpp"

namespace wh {
namespace {
using Messages = std::vector<std::string>;

// The request is a fixed HTTP/1.1 GET of /version with Connection: close, and its Host header
// carries the port, so only the port number changes between the two expected texts.
TEST(Probe, RequestBytesAndAcceptedReplies) {
  EXPECT_EQ(probe_request(4808),
            "GET /version HTTP/1.1\r\nHost: 127.0.0.1:4808\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(probe_request(80),
            "GET /version HTTP/1.1\r\nHost: 127.0.0.1:80\r\nConnection: close\r\n\r\n");
  struct Case {
    const char* reply;
    bool accepted;
  };
  // Per these cases, a reply is accepted when it holds both the lowercase text "version" and "200"
  // anywhere in it. A 404 with a version body, a 200 with no body and an empty reply are all
  // refused.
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

// An "ok" listener counts as our back end, so start returns 0 because it owns no process. It logs
// the reuse line, writes no server log and stores nothing, so backend_status stays false and
// stop_backend logs nothing more.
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
  // Each mode is a listener that fails the reply test in its own way, and every one must give the
  // same busy error, logged once with the ERROR prefix. The missing server log shows the script on
  // the search path never ran.
  for (const char* mode : {"no-version", "long-headers", "close", "silent"}) {
    test::FakeBackend backend(mode);
    ASSERT_NE(backend.port(), 0) << mode;
    const std::string message =
        "端口 " + std::to_string(backend.port()) + " 已被其他程序占用，请先关闭占用该端口的程序";
    // The log file keeps the lines of earlier modes, so only the lines added in this round are
    // compared.
    const auto before = log_.messages().size();
    EXPECT_EQ(start_backend_in(env_, "", backend.port()), std::unexpected(message)) << mode;
    const auto messages = log_.messages();
    EXPECT_EQ(Messages(messages.begin() + static_cast<long>(before), messages.end()),
              Messages{"[wrenhaven] ERROR: " + message})
        << mode;
  }
  EXPECT_FALSE(std::filesystem::exists(server_log()));
  EXPECT_EQ(backend_status(), false);
}

TEST_F(PortCheck, OnlySilenceRunsIntoTheReadTimeOut) {
  using std::chrono::steady_clock;
  // An answer or a close ends the wait, however slow the machine: with a read time-out far
  // longer than any answer takes, the check still returns well before it.
  for (const char* mode : {"no-version", "long-headers", "close"}) {
    test::FakeBackend backend(mode);
    ASSERT_NE(backend.port(), 0) << mode;
    const auto started = steady_clock::now();
    // The two-minute read time-out passed here is far longer than any answer takes. The
    // elapsed-time check then shows that the answer or the close ended the wait.
    EXPECT_EQ(check_port(backend.port(), std::chrono::minutes(2)), PortState::Busy) << mode;
    EXPECT_LT(steady_clock::now() - started, std::chrono::minutes(1)) << mode;
  }
  test::FakeBackend silent("silent");
  ASSERT_NE(silent.port(), 0);
  const auto started = steady_clock::now();
  // With the default time-out the silent listener is still Busy, but only after at least
  // kProbeReadTimeout has passed.
  EXPECT_EQ(check_port(silent.port()), PortState::Busy);
  EXPECT_GE(steady_clock::now() - started, kProbeReadTimeout);
}

// A port nothing listens on is Free, and start then looks for a command or JAR. The test's search
// folder is empty and the profile folder is cleared, so the first log line reports that none was
// found.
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
