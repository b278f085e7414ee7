// Build-time generator: compresses every file of the built page with Brotli into one blob and
// writes a C++ table (sorted by path, for binary search) that points into it.
//   embed_page_files <page dir> <out .cpp> <out .bin>
#include <brotli/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string content_type_for(const fs::path& path) {
  const auto ext = path.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json" || ext == ".map") return "application/json";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".ttf") return "font/ttf";
  if (ext == ".woff") return "font/woff";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  size_t size = out.size();
  // Quality 9 keeps the build quick on the editor's large files at a small cost in size.
  if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::cerr << "brotli compression failed\n";
    std::exit(1);
  }
  out.resize(size);
  return out;
}

std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_page_files <page dir> <out.cpp> <out.bin>\n";
    return 2;
  }
  const fs::path root = argv[1];
  struct Entry {
    std::string path, type;
    size_t offset, size, original;
  };
  std::vector<std::pair<std::string, fs::path>> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    files.emplace_back("/" + fs::relative(item.path(), root).generic_string(), item.path());
  }
  std::ranges::sort(files);
  if (files.empty()) {
    std::cerr << "no page files in " << root << "\n";
    return 1;
  }

  std::ofstream blob(argv[3], std::ios::binary);
  std::vector<Entry> entries;
  size_t offset = 0;
  for (const auto& [path, file] : files) {
    const auto data = read_all(file);
    const auto packed = compress(data);
    blob.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    entries.push_back({path, content_type_for(file), offset, packed.size(), data.size()});
    offset += packed.size();
  }
  blob.close();

  std::ofstream out(argv[2]);
  out << "// Generated at build time from the built page; do not edit.\n"
      << "#include \"framework/page_files.hpp\"\n\n"
      << "__asm__(\".section .rodata\\n.balign 16\\nwh_page_blob:\\n.incbin \\\""
      << fs::absolute(argv[3]).string() << "\\\"\\n.previous\\n\");\n"
      << "extern \"C\" const unsigned char wh_page_blob[];\n\n"
      << "namespace wh {\nnamespace {\nconst PageFileRecord kRecords[] = {\n";
  for (const auto& e : entries) {
    out << "    {" << c_string(e.path) << ", " << c_string(e.type) << ", " << e.offset << "u, "
        << e.size << "u, " << e.original << "u},\n";
  }
  out << "};\n}  // namespace\n\n"
      << "std::span<const PageFileRecord> embedded_page_records() { return kRecords; }\n"
      << "const unsigned char* embedded_page_blob() { return wh_page_blob; }\n"
      << "}  // namespace wh\n";
  return 0;
}
