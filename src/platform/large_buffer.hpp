#pragma once
#include <cstddef>

namespace wh {
// Asks the system to back a large buffer that is about to be filled with huge pages. Where
// faulting in memory page by page is slow (virtual machines), filling tens of megabytes
// otherwise costs several times the work done in them. Small buffers are left alone.
void prefer_huge_pages(const void* data, std::size_t size);
}  // namespace wh
