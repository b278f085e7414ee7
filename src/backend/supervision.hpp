#pragma once
// Supervision of the agent back end: finding it, probing its port, starting, reusing and
// stopping the one child process, and the tail of its server.log.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/guarded.hpp"
#include "platform/process.hpp"

namespace wh {

// The back end the shell started; empty at start and after it was stopped or seen ended.
extern Guarded<std::optional<ChildProcess>> BACKEND_PROCESS;
// Kills and reaps the child in the slot, if there is one, and empties the slot; whether there
// was one.
bool end_stored_child(std::optional<ChildProcess>& stored);

// What start_backend reads from the machine, passed in so that tests can set every part.
struct BackendEnv {
  std::expected<std::filesystem::path, std::string> exe_path;  // the running executable
  std::optional<std::string> profile_folder;                   // HOME, when usable
  std::string search_path;                                     // PATH
};
// The values of the running shell.
BackendEnv current_backend_env();

// "锁错误: {}"
std::string lock_error_message(const LockError& error);
// "启动后端进程失败: {}", logged as an error.
std::string spawn_error_message(std::string_view system_error);

// The process id of the reused or started child; 0 when another instance already answers.
std::expected<std::uint32_t, std::string> start_backend_in(const BackendEnv& env,
                                                           std::string_view workspace_path,
                                                           std::uint16_t port);
std::expected<std::uint32_t, std::string> start_backend(std::string_view workspace_path,
                                                        std::uint16_t port);
std::expected<void, std::string> stop_backend();
std::expected<bool, std::string> backend_status();

inline constexpr std::size_t kCliLogTailLines = 200;
// The last 200 lines of server.log beside the executable, or "CLI 日志文件不存在".
std::expected<std::string, std::string> read_cli_log_in(
    const std::expected<std::filesystem::path, std::string>& exe_path);
std::expected<std::string, std::string> read_cli_log();

}  // namespace wh
