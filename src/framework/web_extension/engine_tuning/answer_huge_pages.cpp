// Huge pages for the extension's own memory that an answer is read into.
// Measured on WebKitGTK 2.50.6: every page of a new mapping costs a fault, and on a virtual
// machine those cost more than copying the bytes (64 MB into fresh 4 KiB pages took 267-720 ms,
// into fresh huge pages 9 ms).
// Remove once bench/engine-tuning shows no gain for it in bench/bridge.
#include <sys/mman.h>

#include "framework/web_extension/engine_tuning/engine_tuning.hpp"

namespace wh::engine_tuning {

void advise_answer_memory(void* data, std::size_t size) {
  if (piece_on("answer-huge-pages")) madvise(data, size, MADV_HUGEPAGE);  // only advice
}

}  // namespace wh::engine_tuning
