#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "framework/bridge/event_queue.hpp"

namespace wh {
namespace {

TEST(EventQueue, HoldsUntilReadyAndBatchesOneAtATime) {
  int scheduled = 0;
  EventQueue queue(1 << 20, 10, [&] { ++scheduled; });
  queue.push(R"(["e","a"])");
  EXPECT_EQ(scheduled, 0);  // held: the page does not listen yet
  EXPECT_EQ(queue.take_batch(), "");
  queue.set_page_ready(true);
  EXPECT_EQ(scheduled, 1);
  queue.push(R"(["e","b"])");
  EXPECT_EQ(scheduled, 1);  // one flush already pending
  // Batches hold at least one event and stop at the byte budget.
  const auto first = queue.take_batch();
  EXPECT_NE(first.find(R"(["e","a"])"), std::string::npos);
  EXPECT_EQ(first.find(R"(["e","b"])"), std::string::npos);
  // Nothing more goes until the page has answered the batch in flight.
  queue.push(R"(["e","c"])");
  EXPECT_EQ(scheduled, 1);
  EXPECT_EQ(queue.take_batch(), "");
  queue.batch_done(false);
  EXPECT_EQ(scheduled, 2);
  EXPECT_NE(queue.take_batch().find(R"(["e","b"])"), std::string::npos);
  // A page that answers "held" gets nothing until it lets go.
  queue.batch_done(true);
  EXPECT_EQ(scheduled, 2);
  EXPECT_EQ(queue.take_batch(), "");
  queue.set_held(false);
  EXPECT_EQ(scheduled, 3);
  EXPECT_NE(queue.take_batch().find(R"(["e","c"])"), std::string::npos);
  // A new document forgets the batch the old one was given.
  queue.push(R"(["e","d"])");
  queue.set_page_ready(false);
  queue.set_page_ready(true);
  EXPECT_NE(queue.take_batch().find(R"(["e","d"])"), std::string::npos);
  queue.close();
  queue.push(R"(["e","e"])");  // dropped, never blocks
  queue.batch_done(false);
  EXPECT_EQ(queue.take_batch(), "");
}

TEST(EventQueue, DropsWithdrawnEventsThatHaveNotGoneYet) {
  EventQueue queue(1 << 20, 1 << 10, [] {});
  queue.set_page_ready(true);
  auto old_terminal = std::make_shared<std::atomic<bool>>(false);
  queue.push(R"(["t","old 1"])", old_terminal);
  queue.push(R"(["other","kept"])");
  queue.push(R"(["t","old 2"])", old_terminal);
  old_terminal->store(true);
  queue.push(R"(["t","old 3"])", old_terminal);  // after the withdrawal: never queued
  auto new_terminal = std::make_shared<std::atomic<bool>>(false);
  queue.push(R"(["t","new"])", new_terminal);
  EXPECT_EQ(queue.take_batch(), R"([["other","kept"],["t","new"]])");
  queue.batch_done(false);

  // A batch of nothing but withdrawn events delivers nothing at all, and leaves none in flight.
  queue.push(R"(["t","late"])", new_terminal);
  new_terminal->store(true);
  EXPECT_EQ(queue.take_batch(), "");
  queue.push(R"(["other","next"])");
  EXPECT_NE(queue.take_batch().find("next"), std::string::npos);
}

// What one batch holds after the pushes of each row, in order: consecutive texts of one sender
// under one name become one event; anything else stays as it was pushed.
TEST(EventQueue, JoinsConsecutiveTextsOfOneSender) {
  auto a = std::make_shared<std::atomic<bool>>(false);
  auto b = std::make_shared<std::atomic<bool>>(false);
  struct Push {
    const char* pair;
    EventWithdrawn from;
  };
  struct Case {
    const char* what;
    std::vector<Push> pushes;
    const char* batch;
  };
  const std::vector<Case> cases = {
      {"one sender",
       {{R"(["t","ab"])", a}, {R"(["t","c\"d"])", a}, {R"(["t","e\\"])", a}},
       R"([["t","abc\"de\\"]])"},
      {"two senders", {{R"(["t","x"])", a}, {R"(["t","y"])", b}}, R"([["t","x"],["t","y"]])"},
      {"no sender", {{R"(["t","x"])", {}}, {R"(["t","y"])", {}}}, R"([["t","x"],["t","y"]])"},
      {"two names", {{R"(["t","x"])", a}, {R"(["u","y"])", a}}, R"([["t","x"],["u","y"]])"},
      {"another event between",
       {{R"(["t","x"])", a}, {R"(["w",1])", {}}, {R"(["t","y"])", a}},
       R"([["t","x"],["w",1],["t","y"]])"},
      {"the empty end marker",
       {{R"(["t","x"])", a}, {R"(["t",""])", a}, {R"(["t","y"])", a}},
       R"([["t","x"],["t",""],["t","y"]])"},
      {"not a text",
       {{R"(["t",{"s":"x"}])", a}, {R"(["t","y"])", a}, {R"(["t",[1]])", a}},
       R"([["t",{"s":"x"}],["t","y"],["t",[1]]])"},
      {"up to the batch size",
       {{R"(["t","0123456789"])", a}, {R"(["t","0123456789"])", a}, {R"(["t","012"])", a}},
       R"([["t","01234567890123456789"],["t","012"]])"},
  };
  for (const auto& c : cases) {
    EventQueue queue(1 << 20, 28, [] {});
    for (const auto& p : c.pushes) queue.push(p.pair, p.from);
    queue.set_page_ready(true);
    std::string all;
    for (auto part = queue.take_batch(); !part.empty(); part = queue.take_batch()) {
      if (!all.empty()) all += ',';
      all += part.substr(1, part.size() - 2);
      queue.batch_done(false);
    }
    EXPECT_EQ("[" + all + "]", c.batch) << c.what;
  }
}

// A batch that is one text event goes to the page as the bare text; anything else as JSON.
TEST(EventQueue, LoneTextEventOfABatch) {
  struct Case {
    const char* batch;
    std::optional<std::pair<std::string, std::string>> event;
  };
  const std::vector<Case> cases = {
      {R"([["t","a\r\n\u001b[0m\"b\"\\"]])", std::pair{"t", "a\r\n\x1b[0m\"b\"\\"}},
      {R"([["na\"me","\u884c 1"]])", std::pair{"na\"me", "\xe8\xa1\x8c 1"}},
      {R"([["t","a\"],[\"u\",\"b"]])", std::pair{"t", "a\"],[\"u\",\"b"}},
      {R"([["t","a"],["u","b"]])", std::nullopt},
      {R"([["t","a"],["u",1]])", std::nullopt},
      {R"([["t",""]])", std::nullopt},
      {R"([["t",{"s":"x"}]])", std::nullopt},
      {R"([["t","a"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = lone_text_event(c.batch);
    ASSERT_EQ(got.has_value(), c.event.has_value()) << c.batch;
    if (!got) continue;
    EXPECT_EQ(got->name, c.event->first) << c.batch;
    EXPECT_EQ(got->text, c.event->second) << c.batch;
  }
}

TEST(EventQueue, AWithdrawnProducerWaitingForSpaceGivesUp) {
  EventQueue queue(8, 1 << 10, [] {});
  auto gate = std::make_shared<std::atomic<bool>>(false);
  queue.push(R"(["t","fills the queue"])", gate);
  std::thread producer([&] { queue.push(R"(["t","waits"])", gate); });
  gate->store(true);
  EXPECT_EQ(queue.take_batch(), "");  // frees the space and wakes the producer
  producer.join();
  EXPECT_EQ(queue.take_batch(), "");
}

// A terminal flood against the window's queue, with a page that falls behind: the reader is
// held back, and what waits between it and the page stays small enough to be drawn in about a
// second at the page's slowest flood rate (about 1 MB/s), so that a Ctrl+C shows soon.
// Nothing is lost or reordered on the way.
TEST(EventQueue, AFloodWaitsForThePageWithLittleInBetween) {
  EventQueue queue(kWindowEventQueueBytes, kWindowEventBatchBytes, [] {});
  queue.set_page_ready(true);
  auto gate = std::make_shared<std::atomic<bool>>(false);
  constexpr int kReads = 200;  // of 64 KiB each, as the reader makes them
  std::atomic<int> pushed = 0;
  std::thread reader([&] {
    for (int i = 0; i < kReads; ++i) {
      const std::string text(64 * 1024, static_cast<char>('a' + i % 26));
      queue.push(R"(["t",")" + text + R"("])", gate);
      pushed.fetch_add(1);
    }
  });
  std::string shown;
  const auto take = [&] {
    const auto batch = queue.take_batch();
    if (batch.empty()) return std::size_t{0};
    const auto event = lone_text_event(batch);
    EXPECT_TRUE(event.has_value());
    if (event) shown += event->text;
    return batch.size();
  };
  // The page takes one batch and asks for a pause.
  const auto stable = [&] {
    for (int last = -1; last != pushed.load();) {
      last = pushed.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };
  stable();
  const std::size_t in_flight = take();
  queue.batch_done(true);
  stable();
  EXPECT_LT(pushed.load(), kReads);  // the reader waits
  const std::size_t waiting = pushed.load() * (64 * 1024) - shown.size();
  EXPECT_LE(waiting + in_flight, 1152 * 1024u);
  // It goes on once the page lets go, batch by batch, each within the batch size.
  queue.set_held(false);
  while (shown.size() < kReads * 64 * 1024u) {
    const auto size = take();
    EXPECT_LE(size, kWindowEventBatchBytes + 64);
    if (size > 0)
      queue.batch_done(false);
    else
      std::this_thread::yield();
  }
  reader.join();
  ASSERT_EQ(shown.size(), kReads * 64 * 1024u);
  for (int i = 0; i < kReads; ++i) ASSERT_EQ(shown[i * 64 * 1024], 'a' + i % 26) << i;
}

}  // namespace
}  // namespace wh
