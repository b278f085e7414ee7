#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace wh {
// Standard alphabet with padding.
std::string base64_encode(std::string_view bytes);

// `data` holds `size` bytes and room after them for their encoding (base64_size(size) in all);
// afterwards it holds the encoding. Nothing else is written, so a large input needs no second
// buffer.
void base64_encode_in_place(char* data, std::size_t size);
std::size_t base64_size(std::size_t bytes);

// The same encoding fed piece by piece, so that a large input never has to be held whole.
class Base64Encoder {
 public:
  // Takes room for the encoding of about `input_size` bytes at once.
  explicit Base64Encoder(std::size_t input_size = 0);
  void add(std::string_view bytes);
  // The whole text, padded; the encoder is spent afterwards.
  std::string finish();

 private:
  std::string out_;
  unsigned char carry_[3] = {};  // the bytes of a triple not yet complete
  std::size_t carried_ = 0;
};
}  // namespace wh
