// Huge pages for the extension's own memory that an answer is read into.
// Measured on WebKitGTK 2.50.6: every page of a new mapping costs a fault, and on a virtual
// machine those cost more than copying the bytes (64 MB into fresh 4 KiB pages took 267-720 ms,
// into fresh huge pages 9 ms).
// With it and the engine ranges' advice for text answers, bench/bridge read_file of 20 MB took
// 94-164 ms (5 runs, load 0.5); without both, 194-259 ms (4 runs, interleaved). Under load 6-11
// an A/B of this piece alone showed no gain beyond the spread (212 / 171 ms).
// Remove once an A/B on a quiet machine shows no gain for it in bench/bridge.
#include <sys/mman.h>

#include "framework/web_extension/engine_tuning/engine_tuning.hpp"

namespace wh::engine_tuning {

void advise_answer_memory(void* data, std::size_t size) {
  if (piece_on("answer-huge-pages")) madvise(data, size, MADV_HUGEPAGE);  // only advice
}

}  // namespace wh::engine_tuning
