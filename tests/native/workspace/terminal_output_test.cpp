/*
 * Tests forward_terminal_output on its own. Forwarding feeds it from a pipe instead of a pty and
 * runs it on a thread, with events going to an EventLog or to a handle the test supplies, and with
 * a shared gate the test can close. Writing to the pipe stands for program output. finish closes
 * the write end so the reader sees end of output and the thread returns. The destructor's stop
 * covers tests that end early. The tests cover UTF-8 carry-over between reads, chunk sizes, the
 * end marker, the gate, withdrawal and a throwing emit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/unique_fd.hpp"
#include "workspace/terminal.hpp"
#include "workspace/terminal_support.hpp"

namespace wh {
namespace {
// forward_terminal_output over a pipe, on a thread the test joins.
struct Forwarding {
  std::shared_ptr<test::EventLog> log = test::EventLog::make();
  std::shared_ptr<TerminalOutputGate> gate = std::make_shared<TerminalOutputGate>();
  UniqueFd input;
  PtyReadStop stop;
  std::thread thread;

  explicit Forwarding(AppHandle app = {}) {
    int ends[2];
    // O_CLOEXEC keeps the pipe ends out of any processes that other tests spawn.
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    input.reset(ends[1]);
    auto reader = PtyReader::from_fd(UniqueFd(ends[0]));
    EXPECT_TRUE(reader);
    // The stop is taken before the reader is moved into the thread, so the test can still wake it.
    stop = reader->take_stop();
    if (!app.emit) app = test::EventLog::handle(log);
    // The forwarder gets a read-only view of the gate; only the test closes it.
    thread = std::thread(forward_terminal_output, app, std::move(*reader),
                         std::shared_ptr<const TerminalOutputGate>(gate));
  }
  void write(const std::string& bytes) {
    ASSERT_TRUE(write_all(input.get(), bytes.data(), bytes.size()));
  }
  void finish() {
    // Closing the write end gives the reader end of file, which produces the end marker.
    input.reset();
    thread.join();
  }
  ~Forwarding() {
    // Stopping before joining keeps the destructor from blocking on a reader that is still
    // waiting.
    stop.stop();
    if (thread.joinable()) thread.join();
  }
};

const std::string kZhong = "\xe4\xb8\xad";  // 中
}  // namespace

TEST(TerminalOutput, SplitCharacterIsCarriedOverAndAnUnfinishedTailEndsAsReplacement) {
  Forwarding f;
  // "a" plus two of the character's three bytes: "a" is emitted alone and the two bytes are held
  // back.
  f.write("a" + kZhong.substr(0, 2));
  ASSERT_TRUE(f.log->wait_until([](const auto& events) { return events.size() == 1; }));
  // The held bytes join the last byte, so the second event is the whole character followed by "b".
  f.write(kZhong.substr(2) + "b");
  ASSERT_TRUE(f.log->wait_until([](const auto& events) { return events.size() == 2; }));
  f.write("\xf0\x9f");  // the start of a four-byte character, never finished
  f.finish();
  // The unfinished tail becomes one U+FFFD replacement character, then the empty end marker
  // follows.
  EXPECT_EQ(f.log->events(), (std::vector<std::string>{"a", "中b", "\xEF\xBF\xBD", ""}));
}

TEST(TerminalOutput, BurstArrivesInReadsOfAtMost64KiBInOrderThenOneEndMarker) {
  Forwarding f;
  std::string burst;
  for (int i = 0; burst.size() < 300000; ++i) burst += std::to_string(i) + "行\n";
  f.write(burst);
  f.finish();
  const auto events = f.log->events();
  ASSERT_GE(events.size(), 4u);  // at least three chunks and the end marker
  EXPECT_EQ(events.back(), "");
  EXPECT_EQ(f.log->count_of(""), 1u);
  // Each read is at most 64 KiB, and up to three bytes of a split character carried over from the
  // previous read may be added to it.
  for (std::size_t i = 0; i + 1 < events.size(); ++i) EXPECT_LE(events[i].size(), 65536u + 3);
  EXPECT_EQ(f.log->text(), burst);
}

TEST(TerminalOutput, ClosedGateDropsEverythingIncludingTheEndMarker) {
  Forwarding f;
  f.write("before");
  ASSERT_TRUE(f.log->wait_for_text("before"));
  // Once closed, the gate drops "after" and the end marker alike.
  f.gate->closed = true;
  f.write("after");
  f.finish();
  EXPECT_EQ(f.log->events(), std::vector<std::string>{"before"});
}

TEST(TerminalOutput, StopEndsTheReaderWithoutAnEvent) {
  Forwarding f;
  // Stopped before anything is written, the thread ends without emitting even the end marker.
  f.stop.stop();
  f.thread.join();
  EXPECT_EQ(f.log->size(), 0u);
}

// Chunks still queued for the page when the terminal closes are withdrawn with it.
TEST(TerminalOutput, EventsAreWithdrawnWhenTheGateCloses) {
  Forwarding f;
  f.write("x");
  ASSERT_TRUE(f.log->wait_until([](const auto& events) { return events.size() == 1; }));
  const auto withdrawn = f.log->last_withdrawn();
  ASSERT_TRUE(withdrawn);
  // The flag is still false while the gate is open.
  EXPECT_FALSE(withdrawn->load());
  f.gate->closed = true;
  // Closing the gate sets the flag of an event that was already emitted.
  EXPECT_TRUE(withdrawn->load());
}

TEST(TerminalOutput, FailedEmitIsIgnored) {
  auto log = test::EventLog::make();
  auto record = test::EventLog::handle(log);
  std::atomic<bool> failed_once{false};
  Forwarding f(AppHandle{
      [&](const std::string& event, const Json& payload, const EventWithdrawn& withdrawn) {
        // Only the first emit throws; the forwarder must go on to the next read.
        if (!failed_once) {
          failed_once = true;
          throw std::runtime_error("page gone");
        }
        record.emit(event, payload, withdrawn);
      }});
  f.write("lost");
  ASSERT_TRUE(test::eventually([&] { return failed_once.load(); }));
  f.write("kept");
  f.finish();
  EXPECT_EQ(log->events(), (std::vector<std::string>{"kept", ""}));
}
}  // namespace wh
