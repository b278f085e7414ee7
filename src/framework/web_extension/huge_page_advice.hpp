#pragma once
// Huge pages for the engine's memory that holds large answers. Making the page's string of an
// answer has the engine's allocator map or reuse tens of megabytes, and on a virtual machine
// the first touch of every 4 KiB page costs more than copying into it. The allocator keeps
// such ranges and reuses them (giving their pages back in between), and the advice stays with
// a range, so a range advised once is cheap at every later use. Only advice: where huge pages
// are off or a range is gone meanwhile, nothing changes.
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/fresh_mappings.hpp"

namespace wh {

// Strings this large are worth watching for.
inline constexpr std::size_t kHugePagesWorthWatching = 8u << 20;

// While it lives, a thread advises the anonymous ranges mapped since it began, as they appear,
// so that a range mapped for the answer being made gets huge pages for most of its first use
// too. Ranges mapped at other times (the engine's object heap among them) are left alone.
class HugePagesWhile {
 public:
  HugePagesWhile();
  HugePagesWhile(const HugePagesWhile&) = delete;
  HugePagesWhile& operator=(const HugePagesWhile&) = delete;
  ~HugePagesWhile();

 private:
  void advise_fresh();

  std::vector<Mapping> known_;  // the watcher's alone while it runs
  std::jthread watcher_;
};

}  // namespace wh
