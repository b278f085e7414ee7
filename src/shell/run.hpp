#pragma once

namespace wh {
// Start-up in its fixed order, then the window event loop; returns the process exit code.
int run(int argc, char** argv);
}  // namespace wh
