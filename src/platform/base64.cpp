#include "platform/base64.hpp"

#include <glib.h>

#include <memory>

namespace wh {
std::string base64_encode(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
  return encoded ? std::string(encoded.get()) : std::string();
}
}  // namespace wh
