#pragma once
// Keeps the engine's allocator from handing freed memory back to the system while the page
// draws. Its scavenger gives free pages back in bursts of 40 to 140 ms after each collection;
// the page then takes them again at a page fault each, and a frame drawn meanwhile takes two
// to four times as long. A lease ends on its own, so the memory goes back once the page is quiet.
#include <chrono>

namespace wh {

// Holds freed memory until `lease` from now (at most 10 s), or for longer if held again. Does
// nothing where the allocator offers no way to hold it. Never blocks the caller.
void hold_freed_memory(std::chrono::milliseconds lease);

}  // namespace wh
