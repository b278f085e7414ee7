#pragma once
// The page's files, compiled in Brotli-compressed and looked up by path.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wh {

struct PageFileRecord {
  const char* path;
  const char* content_type;
  std::size_t offset;      // into the embedded blob
  std::size_t size;        // compressed bytes
  std::size_t original;    // decompressed bytes
};

// The generated table, sorted by path, and the blob it points into.
std::span<const PageFileRecord> embedded_page_records();
const unsigned char* embedded_page_blob();

struct PageFile {
  std::string content_type;
  std::string bytes;
};

// A view over a table of compressed files.
class PageFileTable {
 public:
  PageFileTable(std::span<const PageFileRecord> records, const unsigned char* blob)
      : records_(records), blob_(blob) {}
  static PageFileTable embedded() { return {embedded_page_records(), embedded_page_blob()}; }

  // The decompressed file stored under exactly this path; nothing when it is missing or does
  // not decompress. Each call decompresses anew.
  std::optional<PageFile> get(std::string_view path) const;
  const PageFileRecord* find(std::string_view path) const;
  std::span<const PageFileRecord> list() const { return records_; }
  std::string_view compressed(const PageFileRecord& record) const;

 private:
  std::span<const PageFileRecord> records_;
  const unsigned char* blob_;
};

// Brotli decompression into a buffer of the known size; nothing on any error.
std::optional<std::string> brotli_decompress(std::string_view packed, std::size_t original_size);

}  // namespace wh
