#include "framework/bridge/bridge_script.hpp"

// bridge_script.js as it stands, with a closing NUL, put into the binary by the build.
extern "C" const char wh_bridge_script_js[];

namespace wh {
const char* bridge_script() {
  return wh_bridge_script_js;
}
}  // namespace wh
