#pragma once
// Tuning of the engine's memory, each piece measured on one engine version and kept only while
// it pays there (each file's head says how much, and when to take it out). The extension calls
// nothing else of it.
#include <cstddef>
#include <memory>

namespace wh::engine_tuning {

// Once start-up is over, keeps the engine allocator from handing freed memory back to the system
// while the calling thread (the page's) is busy, and for 2 s after. Does nothing where the
// allocator has no way to hold it. Called once, on the page's thread.
void hold_freed_memory_while_busy();

// Advises huge pages for private memory of the extension's own that an answer is read into.
void advise_answer_memory(void* data, std::size_t size);

// While it lives, the engine's ranges mapped for a string of `string_bytes` get huge pages as
// they appear; for smaller strings it does nothing.
class EngineRangeHugePages {
 public:
  explicit EngineRangeHugePages(std::size_t string_bytes);
  EngineRangeHugePages(const EngineRangeHugePages&) = delete;
  EngineRangeHugePages& operator=(const EngineRangeHugePages&) = delete;
  ~EngineRangeHugePages();

  struct Watch;

 private:
  std::unique_ptr<Watch> watch_;
};

// Whether the piece of that name is on: always, except in a benchmark build whose environment
// lists it in WH_BENCH_TUNING_OFF (comma-separated), so that bench/engine-tuning can run the
// same build with and without it.
bool piece_on(const char* name);

}  // namespace wh::engine_tuning
