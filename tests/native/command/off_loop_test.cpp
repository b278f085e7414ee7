#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "command/dispatch.hpp"
#include "command/off_loop.hpp"

namespace wh {
namespace {
using namespace std::chrono_literals;

// Stands in for the event loop: tasks posted from any thread wait here until the test runs
// them on its own thread.
struct Loop {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;
  std::optional<OffLoopWorkers> workers{std::in_place, [this](std::function<void()> task) {
                                          std::lock_guard lock(mutex);
                                          tasks.push_back(std::move(task));
                                          posted.notify_all();
                                        }};

  AppHandle handle() {
    AppHandle app;
    app.post = [](std::function<void()>) { ADD_FAILURE() << "posted past the workers"; };
    app.workers = &*workers;
    return app;
  }
  std::size_t waiting() {
    std::lock_guard lock(mutex);
    return tasks.size();
  }
  // Runs the next posted task on this thread; false when none came in time.
  bool run_one(std::chrono::milliseconds wait = 5000ms) {
    std::unique_lock lock(mutex);
    if (!posted.wait_for(lock, wait, [&] { return !tasks.empty(); })) return false;
    auto task = std::move(tasks.front());
    tasks.pop_front();
    lock.unlock();
    task();
    return true;
  }
};

struct Settled {
  int times = 0;
  bool resolved = false;
  std::string text;
  std::thread::id on;
};

CommandTable slow_table(std::mutex& gate) {
  std::vector<CommandEntry> commands;
  CommandEntry slow{"slow", [](const CommandCall&) -> CommandResult { return Json("inline"); },
                    [&gate](const CommandCall& call) -> std::expected<std::string, std::string> {
                      std::lock_guard hold(gate);  // held by the test until it lets go
                      const auto& value = call.args.at("value").get<std::string>();
                      if (value == "fail") return std::unexpected("读取目录失败: x");
                      if (value == "throw") throw std::runtime_error("boom");
                      return "\"" + value + "\"";
                    },
                    true};
  commands.push_back(std::move(slow));
  return CommandTable(std::move(commands));
}

Responder recording(Settled& settled) {
  auto note = [&settled](bool ok, std::string text) {
    ++settled.times;
    settled.resolved = ok;
    settled.text = std::move(text);
    settled.on = std::this_thread::get_id();
  };
  return Responder{[note](Json v) { note(true, dump_json(v)); },
                   [note](const Json& e) { note(false, e.get<std::string>()); },
                   [note](std::string text) { note(true, std::move(text)); }};
}

// The caller's request and arguments are gone as soon as dispatch returns; the work still runs
// with its own copy, off the loop, and the answer is settled on the loop's thread.
TEST(OffLoop, AnswersOnTheLoopAfterTheWorkRanElsewhere) {
  std::mutex gate;
  const auto table = slow_table(gate);
  Loop loop;
  const AppHandle app = loop.handle();
  struct Case {
    const char* value;
    bool ok;
    const char* text;
  };
  for (const Case c : {Case{"done", true, "\"done\""}, Case{"fail", false, "读取目录失败: x"},
                       Case{"throw", false, "command slow failed: boom"}}) {
    SCOPED_TRACE(c.value);
    Settled settled;
    {
      std::unique_lock hold(gate);
      {
        const Json args{{"value", c.value}};
        const std::string name = "slow";
        const CommandCall call{name, args, false, app};
        ASSERT_TRUE(dispatch_command(table, call, recording(settled)));
      }
      // The work waits on the gate: dispatch came back without an answer.
      EXPECT_EQ(settled.times, 0);
      EXPECT_FALSE(loop.run_one(50ms));
    }
    ASSERT_TRUE(loop.run_one());
    EXPECT_EQ(settled.times, 1);
    EXPECT_EQ(settled.resolved, c.ok);
    EXPECT_EQ(settled.text, c.text);
    EXPECT_EQ(settled.on, std::this_thread::get_id());
  }
}

// The window quits while a long listing runs: its owner's end stops it and waits for it, so
// no thread is left to post into a loop that is gone, and the answer is dropped.
TEST(OffLoop, AQuitStopsARunningListingAndPostsNothing) {
  std::atomic<bool> started = false;
  std::atomic<bool> saw_stop = false;
  std::atomic<bool> returned = false;
  std::vector<CommandEntry> commands;
  commands.push_back(CommandEntry{
      "huge", [](const CommandCall&) -> CommandResult { return Json("inline"); },
      [&](const CommandCall& call) -> std::expected<std::string, std::string> {
        started = true;
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!call.stop.stop_requested() && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(1ms);
        }
        saw_stop = call.stop.stop_requested();
        std::this_thread::sleep_for(50ms);  // still busy a little after the stop
        returned = true;
        return "\"late\"";
      },
      true});
  const CommandTable table(std::move(commands));
  Loop loop;
  const AppHandle app = loop.handle();
  Settled settled;
  const Json args = Json::object();
  ASSERT_TRUE(dispatch_command(table, CommandCall{"huge", args, false, app}, recording(settled)));
  while (!started) std::this_thread::sleep_for(1ms);

  const auto quit = std::chrono::steady_clock::now();
  loop.workers.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - quit, 5s);
  EXPECT_TRUE(saw_stop);
  EXPECT_TRUE(returned);  // joined: nothing of it runs any more
  EXPECT_EQ(loop.waiting(), 0u);
  EXPECT_EQ(settled.times, 0);
}

// An answer already on its way when the window quits settles nothing.
TEST(OffLoop, AnAnswerPostedBeforeTheQuitIsDropped) {
  std::mutex gate;
  const auto table = slow_table(gate);
  Loop loop;
  const AppHandle app = loop.handle();
  Settled settled;
  const Json args{{"value", "done"}};
  ASSERT_TRUE(dispatch_command(table, CommandCall{"slow", args, false, app}, recording(settled)));
  for (int i = 0; i < 5000 && loop.waiting() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(loop.waiting(), 1u);
  loop.workers.reset();
  ASSERT_TRUE(loop.run_one());
  EXPECT_EQ(settled.times, 0);
}

TEST(OffLoop, WithoutALoopTheCommandAnswersWhereItIsCalled) {
  std::mutex gate;
  const auto table = slow_table(gate);
  Settled settled;
  const AppHandle app;
  const Json args{{"value", "here"}};
  ASSERT_TRUE(dispatch_command(table, CommandCall{"slow", args, false, app}, recording(settled)));
  EXPECT_EQ(settled.times, 1);
  EXPECT_EQ(settled.text, "\"here\"");
}
}  // namespace
}  // namespace wh
