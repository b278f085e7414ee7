#include <cstring>
#include <vector>

#include "platform/utf8.hpp"
#include "workspace/terminal.hpp"

namespace wh {
namespace {
// Large reads: a flood then costs few system calls and few events on its way to the page.
constexpr std::size_t kReadSize = 64 * 1024;
// The longest unfinished character a read can end in.
constexpr std::size_t kMaxCarry = 3;

// False once the terminal is closed. The event carries the gate along, so what is still on its
// way to the page when the terminal closes is dropped there. A failure to emit is ignored.
bool emit_unless_closed(const AppHandle& app, const std::shared_ptr<const TerminalOutputGate>& gate,
                        const std::string& text) {
  if (gate->closed.load(std::memory_order_acquire)) return false;
  try {
    app.emit(kTerminalOutputEvent, Json(text), EventWithdrawn(gate, &gate->closed));
  } catch (...) {
  }
  return true;
}
}  // namespace

void forward_terminal_output(AppHandle app, PtyReader reader,
                             std::shared_ptr<const TerminalOutputGate> gate) {
  std::vector<char> buffer(kMaxCarry + kReadSize);
  std::size_t carried = 0;
  for (;;) {
    const auto got = reader.read(buffer.data() + carried, kReadSize);
    switch (got.status) {
      case PtyReadStatus::Data: {
        const std::string_view bytes(buffer.data(), carried + got.size);
        const std::size_t whole = utf8_complete_prefix(bytes);
        if (whole > 0 &&
            !emit_unless_closed(app, gate, decode_utf8_lossy(bytes.substr(0, whole)))) {
          return;
        }
        carried = bytes.size() - whole;
        std::memmove(buffer.data(), buffer.data() + whole, carried);
        break;
      }
      case PtyReadStatus::End:
        if (carried > 0 &&
            !emit_unless_closed(app, gate, decode_utf8_lossy({buffer.data(), carried}))) {
          return;
        }
        emit_unless_closed(app, gate, "");
        return;
      case PtyReadStatus::Stopped:
      case PtyReadStatus::Failed:
        return;
    }
  }
}
}  // namespace wh
