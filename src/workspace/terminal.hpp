#pragma once
// The one interactive terminal: its state, the four operations on it and the reader that
// streams its output to the page as "terminal-output" events.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "command/command.hpp"
#include "platform/guarded.hpp"
#include "platform/pty.hpp"
#include "workspace/terminal_input.hpp"

namespace wh {

inline constexpr const char* kTerminalOutputEvent = "terminal-output";

// Shared by a terminal and its reader thread: once closed, nothing the reader still has
// reaches the page, so a restarted terminal never shows the old one's tail or end marker.
struct TerminalOutputGate {
  std::atomic<bool> closed{false};
};

// The open terminal. Released by close_terminal in the order master, input, child.
struct TerminalState {
  PtyMaster master;
  std::unique_ptr<TerminalInput> input;
  PtyChild child;
  std::shared_ptr<TerminalOutputGate> gate;
  PtyReadStop reader_stop;
};

using TerminalSlot = Guarded<std::optional<TerminalState>>;

// The process-wide slot; empty while no terminal is open.
extern TerminalSlot TERMINAL_STATE;

// Shuts the reader's gate, then releases master, writer and child (hang-up and reap), and
// leaves the slot empty.
void close_terminal(std::optional<TerminalState>& slot);

// Where the shell starts: cwd when it names a folder, else the profile folder when that is
// one, else nothing (the program's own current folder).
std::optional<std::string> terminal_working_folder(const std::optional<std::string>& cwd);

std::expected<void, std::string> terminal_start(TerminalSlot& slot, const AppHandle& app,
                                                std::uint16_t rows, std::uint16_t cols,
                                                const std::optional<std::string>& cwd);
std::expected<void, std::string> terminal_write(TerminalSlot& slot, std::string_view data);
std::expected<void, std::string> terminal_resize(TerminalSlot& slot, std::uint16_t rows,
                                                 std::uint16_t cols);
std::expected<void, std::string> terminal_kill(TerminalSlot& slot);

// The reader thread's body: one event per read of at most 64 KiB, a character split
// between reads carried over to the next, and "" once when the output ends. Stops silently
// on a read error or once the gate is closed.
void forward_terminal_output(AppHandle app, PtyReader reader,
                             std::shared_ptr<const TerminalOutputGate> gate);

}  // namespace wh
