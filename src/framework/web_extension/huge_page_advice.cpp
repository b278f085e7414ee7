#include "framework/web_extension/huge_page_advice.hpp"

#include <sys/mman.h>

#include <chrono>
#include <stop_token>

namespace wh {
namespace {
// Large answers' strings; smaller ranges are left alone (thread stacks among them), and so are
// reservations larger than any answer.
constexpr std::size_t kMinRange = 10u << 20;
constexpr std::size_t kMaxRange = 1u << 30;
}  // namespace

HugePagesWhile::HugePagesWhile() : known_(parse_mappings(read_own_maps())) {
  watcher_ = std::jthread([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      advise_fresh();
    }
  });
}

HugePagesWhile::~HugePagesWhile() {
  watcher_ = {};  // stops and joins
  advise_fresh();
}

void HugePagesWhile::advise_fresh() {
  auto now = parse_mappings(read_own_maps());
  if (now.empty()) return;
  for (const auto& range : fresh_ranges(known_, now, kMinRange, kMaxRange))
    madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_HUGEPAGE);
  known_ = std::move(now);
}

}  // namespace wh
