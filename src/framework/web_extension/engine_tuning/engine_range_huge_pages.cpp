// Huge pages for the engine's ranges that hold a large answer's string (a text, or a large
// file's Base64 made with the engine's own encoder). Making it has the engine's allocator map or
// reuse tens of megabytes, and on a virtual machine the first touch of every 4 KiB page costs more
// than copying into it. The allocator keeps such ranges and reuses them (giving their pages back in
// between), and the advice stays with a range, so a range advised once is cheap at every later
// use. Only advice: where huge pages are off or a range is gone meanwhile, nothing changes.
// Measured on WebKitGTK 2.50.6, bench/engine-tuning, 8 interleaved on/off pairs: bench/bridge
// read_file_binary of 50 MB 191 / 388 ms (medians on / off; quartiles 168-199 / 201-436), at load
// 6-11; for read_file's text see answer_huge_pages.cpp.
// Remove once the engine maps its large strings in huge pages itself, or an A/B on a newer
// engine shows no gain beyond the spread of its pairs.
#include <sys/mman.h>

#include <chrono>
#include <stop_token>
#include <thread>
#include <vector>

#include "framework/web_extension/engine_tuning/engine_tuning.hpp"
#include "platform/fresh_mappings.hpp"

namespace wh::engine_tuning {
namespace {
// Strings this large are worth watching for.
constexpr std::size_t kWorthWatching = 8u << 20;
// Large answers' strings; smaller ranges are left alone (thread stacks among them), and so are
// reservations larger than any answer.
constexpr std::size_t kMinRange = 10u << 20;
constexpr std::size_t kMaxRange = 1u << 30;
}  // namespace

// A thread advises the anonymous ranges mapped since it began, as they appear, so that a range
// mapped for the string being made gets huge pages for most of its first use too. Ranges mapped
// at other times (the engine's object heap among them) are left alone.
struct EngineRangeHugePages::Watch {
  Watch() : known(parse_mappings(read_own_maps())) {
    watcher = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        advise_fresh();
      }
    });
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
    watcher = {};  // stops and joins
    advise_fresh();
  }

  void advise_fresh() {
    auto now = parse_mappings(read_own_maps());
    if (now.empty()) return;
    for (const auto& range : fresh_ranges(known, now, kMinRange, kMaxRange))
      madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_HUGEPAGE);
    known = std::move(now);
  }

  std::vector<Mapping> known;  // the watcher's alone while it runs
  std::jthread watcher;
};

EngineRangeHugePages::EngineRangeHugePages(std::size_t string_bytes) {
  if (string_bytes >= kWorthWatching && piece_on("engine-huge-pages"))
    watch_ = std::make_unique<Watch>();
}

EngineRangeHugePages::~EngineRangeHugePages() = default;

}  // namespace wh::engine_tuning
