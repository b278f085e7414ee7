/*
 * Decides whether a tuning piece runs; only a benchmark build can switch one off, through the
 * environment.
 */
#include <cstdlib>
#include <string_view>

#include "framework/web_extension/engine_tuning/engine_tuning.hpp"

namespace wh::engine_tuning {

bool piece_on([[maybe_unused]] const char* name) {
#ifdef WH_BENCH_PROBES
  const char* off = std::getenv("WH_BENCH_TUNING_OFF");
  if (off == nullptr) return true;
  std::string_view rest(off);
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    // Whole items only: "ab,c" leaves "a" on.
    if (rest.substr(0, comma) == name) return false;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
#endif
  return true;
}

}  // namespace wh::engine_tuning
