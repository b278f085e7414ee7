/*
 * Returns large string buffers promptly. The text is emptied, and a capacity of 4 MiB or more also
 * calls malloc_trim. bytes_taking hands a string's storage to GBytes without a copy.
 */
#include "framework/bridge/buffer_release.hpp"

#include <malloc.h>

#include <memory>

namespace wh {
namespace {
constexpr std::size_t kTrimAfterBytes = 4 * 1024 * 1024;
}  // namespace

void release_buffer(std::string& text) {
  const bool large = text.capacity() >= kTrimAfterBytes;
  // Swapping with an empty string frees the capacity, which clear would keep.
  std::string().swap(text);
  if (large) malloc_trim(0);
}

GBytes* bytes_taking(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const auto* data = owned->data();
  const auto size = owned->size();
  return g_bytes_new_with_free_func(
      data, size,
      [](gpointer p) {
        std::unique_ptr<std::string> text(static_cast<std::string*>(p));
        release_buffer(*text);
      },
      owned.release());
}

}  // namespace wh
