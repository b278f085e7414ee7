#pragma once
// Events reach the page in batches, one on its way at a time, scheduled at idle priority so
// that redraws and input go first. The page answers each batch with whether it wants the events
// held back; while it does, it is asked again every few milliseconds.
#include <memory>

#include "framework/bridge/bridge_state.hpp"
#include "framework/bridge/event_queue.hpp"

namespace wh {

// The window's queue, whose pushes schedule the next flush to the bridge's view.
std::shared_ptr<EventQueue> make_event_queue(BridgeState& bridge);

}  // namespace wh
