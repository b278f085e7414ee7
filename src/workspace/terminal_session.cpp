/*
 * Starts, feeds, resizes and kills the single terminal held in a guarded slot. Starting first
 * closes any previous terminal. With no lock held, it then opens a pty, spawns the login shell in
 * it, takes a reader and a writer, and starts the input thread. Only after that does it store
 * everything in the slot and launch a detached thread that forwards output through a fresh gate.
 * The other operations succeed without effect when the slot is empty, and turn a lock failure into
 * lock_error_text.
 */
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/profile_dir.hpp"
#include "workspace/terminal.hpp"

namespace wh {
namespace {
// An empty path, or any error while checking, counts as not a folder.
bool is_folder(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_directory(path, ignored);
}

// Only the error text gets the prefix; a success passes through as it is.
template <typename T>
std::expected<T, std::string> with_prefix(const char* prefix, std::expected<T, std::string> r) {
  if (!r) return std::unexpected(prefix + r.error());
  return r;
}
}  // namespace

std::optional<std::string> terminal_working_folder(const std::optional<std::string>& cwd) {
  if (cwd && is_folder(*cwd)) return *cwd;
  if (auto home = profile_folder(); home && is_folder(*home)) return home;
  return std::nullopt;
}

std::expected<void, std::string> terminal_start(TerminalSlot& slot, const AppHandle& app,
                                                std::uint16_t rows, std::uint16_t cols,
                                                const std::optional<std::string>& cwd) {
  // The old terminal is taken down before a new pty is opened.
  if (auto closed = slot.with([](std::optional<TerminalState>& s) { close_terminal(s); });
      !closed) {
    return std::unexpected(lock_error_text(closed.error()));
  }

  // With no lock held. Whatever is opened here is released again on any failure below.
  auto pair = with_prefix("创建 PTY 失败: ", open_pty(rows, cols));
  if (!pair) return std::unexpected(pair.error());
  const PtyCommand command{
      login_shell_program(), {}, terminal_working_folder(cwd), {{"TERM", "xterm-256color"}}};
  auto child = with_prefix("启动 PowerShell 失败: ", spawn_in_pty(pair->slave, command));
  if (!child) return std::unexpected(child.error());
  // The shell holds its own copy; the output ends once the last holder is gone.
  pair->slave = PtySlave();
  auto reader = with_prefix("获取 PTY reader 失败: ", pair->master.try_clone_reader());
  if (!reader) return std::unexpected(reader.error());
  auto writer = with_prefix("获取 PTY writer 失败: ", pair->master.take_writer());
  if (!writer) return std::unexpected(writer.error());
  auto input = with_prefix("获取 PTY writer 失败: ", TerminalInput::start(std::move(*writer)));
  if (!input) return std::unexpected(input.error());

  auto gate = std::make_shared<TerminalOutputGate>();
  // Closes again, because the lock was released in between and another start may have filled the
  // slot. The new terminal then replaces whatever is there.
  auto stored = slot.with([&](std::optional<TerminalState>& s) {
    close_terminal(s);
    s.emplace(TerminalState{std::move(pair->master), std::move(*input), std::move(*child), gate,
                            reader->take_stop()});
  });
  if (!stored) return std::unexpected(lock_error_text(stored.error()));

  // The reader starts only after the slot holds the gate and the reader's stop handle, so a close
  // can always reach it.
  try {
    std::thread(forward_terminal_output, app, std::move(*reader),
                std::shared_ptr<const TerminalOutputGate>(gate))
        .detach();
  } catch (const std::system_error& error) {
    // A terminal without a reader would show nothing; take it down again.
    (void)slot.with([](std::optional<TerminalState>& s) { close_terminal(s); });
    return std::unexpected(std::string("获取 PTY reader 失败: ") + error.what());
  }
  return {};
}

// Queued, never waiting for the shell to read: a failed write is told by the next call.
std::expected<void, std::string> terminal_write(TerminalSlot& slot, std::string_view data) {
  auto result = slot.with([&](std::optional<TerminalState>& s) -> std::expected<void, std::string> {
    // With no terminal open, input is silently discarded.
    if (!s) return {};
    return s->input->write(data);
  });
  if (!result) return std::unexpected(lock_error_text(result.error()));
  return *result;
}

std::expected<void, std::string> terminal_resize(TerminalSlot& slot, std::uint16_t rows,
                                                 std::uint16_t cols) {
  auto result = slot.with([&](std::optional<TerminalState>& s) -> std::expected<void, std::string> {
    if (!s) return {};
    return with_prefix("调整大小失败: ", s->master.resize(rows, cols));
  });
  if (!result) return std::unexpected(lock_error_text(result.error()));
  return *result;
}

// Succeeds whether or not a terminal was open; only a lock failure is reported.
std::expected<void, std::string> terminal_kill(TerminalSlot& slot) {
  if (auto closed = slot.with([](std::optional<TerminalState>& s) { close_terminal(s); });
      !closed) {
    return std::unexpected(lock_error_text(closed.error()));
  }
  return {};
}
}  // namespace wh
