#include "workspace/terminal.hpp"

namespace wh {
TerminalSlot TERMINAL_STATE;

void close_terminal(std::optional<TerminalState>& slot) {
  if (!slot) return;
  TerminalState& state = *slot;
  // The gate first, so that nothing the reader still holds reaches the page; the stop wakes
  // the reader, whose release of its handle lets the terminal close.
  state.gate->closed.store(true, std::memory_order_release);
  state.reader_stop.stop();
  state.master = PtyMaster();
  state.input.reset();
  state.child.hang_up_and_reap();
  slot.reset();
}
}  // namespace wh
