#include "platform/base64.hpp"

#include <glib.h>

#include <memory>

#include "platform/large_buffer.hpp"

namespace wh {
std::string base64_encode(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
  return encoded ? std::string(encoded.get()) : std::string();
}

namespace {
// GLib's bound for one step's output without line breaks.
std::size_t step_room(std::size_t input) {
  return (input / 3 + 1) * 4 + 4;
}
}  // namespace

Base64Encoder::Base64Encoder(std::size_t input_size) {
  out_.reserve(step_room(input_size));
  prefer_huge_pages(out_.data(), out_.capacity());
}

void Base64Encoder::add(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t start = out_.size();
  out_.resize_and_overwrite(start + step_room(bytes.size()), [&](char* data, std::size_t) {
    return start + g_base64_encode_step(reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                        FALSE, data + start, &state_, &save_);
  });
}

std::string Base64Encoder::finish() {
  const std::size_t start = out_.size();
  out_.resize_and_overwrite(start + 4, [&](char* data, std::size_t) {
    return start + g_base64_encode_close(FALSE, data + start, &state_, &save_);
  });
  return std::move(out_);
}
}  // namespace wh
