/*
 * Encodes bytes as standard padded base64 in three ways that share one core: a one-shot call, an
 * encoding in place inside the caller's buffer, and Base64Encoder, which takes input in pieces and
 * carries up to two bytes between calls. The core maps each three-byte group through a precomputed
 * table of 4096 character pairs, one pair for each 12-bit value. encode_last writes the final one-
 * or two-byte group together with its padding.
 */
#include "platform/base64.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/large_buffer.hpp"

namespace wh {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12 bits: three bytes take two look-ups.
constexpr auto kPairs = [] {
  std::array<std::array<char, 2>, 4096> pairs{};
  // Entry v holds the characters for its top and bottom six bits, so v = 64 gives "BA".
  for (std::size_t v = 0; v < pairs.size(); ++v) pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
  return pairs;
}();

char* encode_triples(const unsigned char* in, std::size_t triples, char* out) {
  for (std::size_t i = 0; i < triples; ++i, in += 3, out += 4) {
    // Packs the triple into 24 bits: the top 12 pick the first two characters and the bottom 12
    // pick the last two.
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    std::memcpy(out, kPairs[v >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[v & 0xfff].data(), 2);
  }
  return out;
}

std::size_t encoded_size(std::size_t bytes) {
  // Rounds up to whole groups of four characters: 4 bytes need 8, 3 need 4, and 0 need 0.
  return (bytes + 2) / 3 * 4;
}

// One byte gives two characters and "==", and two bytes give three characters and "=". The missing
// low bits are filled with zeros.
char* encode_last(const unsigned char* in, std::size_t count, char* out) {
  const unsigned char a = in[0];
  const unsigned char b = count > 1 ? in[1] : 0;
  *out++ = kAlphabet[a >> 2];
  *out++ = kAlphabet[((a & 3) << 4) | (b >> 4)];
  *out++ = count > 1 ? kAlphabet[(b & 15) << 2] : '=';
  *out++ = '=';
  return out;
}
}  // namespace

std::size_t base64_size(std::size_t bytes) {
  return encoded_size(bytes);
}

void base64_encode_in_place(char* data, std::size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  const std::size_t triples = size / 3;
  // From the end: the output of triple i starts at 4i, past the input of every triple before
  // it, so only bytes already encoded are overwritten. Pieces are copied aside first, so that
  // they are encoded forwards with the fast loop.
  if (const std::size_t rest = size % 3; rest > 0) {
    // The last one or two bytes are saved before anything is written, because their encoding at 4
    // × triples may cover them.
    const unsigned char last[2] = {bytes[triples * 3],
                                   rest > 1 ? bytes[triples * 3 + 1] : std::uint8_t{0}};
    encode_last(last, rest, data + triples * 4);
  }
  constexpr std::size_t kPieceTriples = 4096;
  unsigned char piece[kPieceTriples * 3];
  // Walks pieces of up to 4096 triples from the end back to the start; a 10,000-triple input is
  // done as 5904–10000, then 1808–5904, then 0–1808.
  for (std::size_t end = triples; end > 0;) {
    const std::size_t start = end > kPieceTriples ? end - kPieceTriples : 0;
    std::memcpy(piece, bytes + start * 3, (end - start) * 3);
    encode_triples(piece, end - start, data + start * 4);
    end = start;
  }
}

std::string base64_encode(std::string_view bytes) {
  Base64Encoder encoder(bytes.size());
  encoder.add(bytes);
  return encoder.finish();
}

Base64Encoder::Base64Encoder(std::size_t input_size) {
  out_.reserve(encoded_size(input_size));
  prefer_huge_pages(out_.data(), out_.capacity());
}

void Base64Encoder::add(std::string_view bytes) {
  auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  if (size == 0) return;
  const std::size_t start = out_.size();
  // Room for the carried bytes plus this input, rounded up to whole groups. Capacity at least
  // doubles whenever it must grow, so many small calls stay cheap.
  const std::size_t room = encoded_size(carried_ + size);
  if (start + room > out_.capacity()) out_.reserve(std::max(start + room, 2 * out_.capacity()));
  out_.resize_and_overwrite(start + room, [&](char* data, std::size_t) {
    char* out = data + start;
    // Leftover bytes from the last call are first topped up to a full triple. If this input is too
    // short for that, nothing is written and the string keeps its old size.
    if (carried_ > 0) {
      while (carried_ < 3 && size > 0) carry_[carried_++] = *in++, --size;
      if (carried_ < 3) return start;
      out = encode_triples(carry_, 1, out);
      carried_ = 0;
    }
    out = encode_triples(in, size / 3, out);
    // At most two bytes remain after the whole triples, and they wait in carry_ for the next call
    // or for finish.
    for (std::size_t i = size / 3 * 3; i < size; ++i) carry_[carried_++] = in[i];
    return static_cast<std::size_t>(out - data);
  });
}

std::string Base64Encoder::finish() {
  if (carried_ > 0) {
    char last[4];
    encode_last(carry_, carried_, last);
    out_.append(last, sizeof last);
    carried_ = 0;
  }
  return std::move(out_);
}
}  // namespace wh
