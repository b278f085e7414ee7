#pragma once
// Which address ranges of this process's memory are new since an earlier look, from the text of
// /proc/self/maps. Used to advise the system about memory that another allocator mapped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wh {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool anonymous_rw = false;  // private, readable and writable, backed by no file
  bool operator==(const Mapping&) const = default;
};

// The mappings of a maps text, in its order (ascending addresses); lines it cannot read are left
// out.
std::vector<Mapping> parse_mappings(std::string_view maps);

// The pieces of `now`'s anonymous read-write mappings that no mapping of `before` covered, each
// kept only if its size is within [min_size, max_size]. Both lists ascend.
std::vector<Mapping> fresh_ranges(const std::vector<Mapping>& before,
                                  const std::vector<Mapping>& now, std::size_t min_size,
                                  std::size_t max_size);

// This process's maps text, or empty.
std::string read_own_maps();

}  // namespace wh
