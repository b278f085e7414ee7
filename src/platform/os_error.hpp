#pragma once
#include <string>

namespace wh {
// The system's message for an error code, then " (os error N)".
std::string os_error_text(int code);
// os_error_text(errno) at the moment of the call.
std::string last_os_error_text();
}  // namespace wh
