/*
 * Looks up embedded page files by path and returns them decompressed. find does a binary search
 * over the records, and compressed slices the blob at a record's offset and size. get joins the
 * two with brotli_decompress and checks the result against the recorded original size.
 */
#include "framework/page_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace wh {

const PageFileRecord* PageFileTable::find(std::string_view path) const {
  // Binary search, so the records must be sorted by path; only an exact match counts.
  auto it = std::ranges::lower_bound(records_, path, {},
                                     [](const PageFileRecord& r) { return std::string_view(r.path); });
  if (it == records_.end() || std::string_view(it->path) != path) return nullptr;
  return &*it;
}

std::string_view PageFileTable::compressed(const PageFileRecord& record) const {
  return {reinterpret_cast<const char*>(blob_) + record.offset, record.size};
}

std::optional<PageFile> PageFileTable::get(std::string_view path) const {
  const auto* record = find(path);
  if (record == nullptr) return std::nullopt;
  auto bytes = brotli_decompress(compressed(*record), record->original);
  if (!bytes) return std::nullopt;
  return PageFile{record->content_type, std::move(*bytes)};
}

std::optional<std::string> brotli_decompress(std::string_view packed, std::size_t original_size) {
  std::string out(original_size, '\0');
  size_t size = out.size();
  // An empty file still needs its (tiny) stream decoded; give the decoder room for one byte.
  if (original_size == 0) out.resize(1), size = 1;
  const auto result = BrotliDecoderDecompress(packed.size(),
                                              reinterpret_cast<const uint8_t*>(packed.data()),
                                              &size, reinterpret_cast<uint8_t*>(out.data()));
  // A buffer of exactly the expected size makes longer output fail, and the size check rejects
  // shorter output.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != original_size) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace wh
