#pragma once
// Answers a command away from the event loop: its text is written on a worker thread and the
// request is settled back on the loop, the only thread that may touch the reply.
#include "shell/command.hpp"
#include "shell/dispatch.hpp"

namespace wh {
// The call's arguments are copied first, so the caller's request may end at once. The entry's
// json_text must be set, and call.app.post too.
void answer_off_loop(const CommandEntry& entry, const CommandCall& call, Responder reply);
}  // namespace wh
