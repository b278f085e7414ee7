/*
 * Checks the memory-map helpers. parse_mappings reads maps text into start, end and an anonymous
 * read-write flag. fresh_ranges returns the anonymous read-write parts of a later snapshot that no
 * earlier mapping covered, kept only if their size lies within given bounds. The last test runs
 * both on this process's own maps around a real mmap.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>

#include "platform/fresh_mappings.hpp"

namespace wh {
namespace {
// One mebibyte, so the ranges below read as counts of M.
constexpr std::uintptr_t M = 1 << 20;

TEST(FreshMappings, ReadsAnonymousReadWriteMappingsOnly) {
  const auto mappings = parse_mappings(
      "55a0c0000000-55a0c0200000 r-xp 00000000 08:01 1234   /usr/bin/app\n"
      "7f0000000000-7f0000100000 rw-p 00000000 00:00 0 \n"
      "7f0000100000-7f0000200000 ---p 00000000 00:00 0\n"
      "7f0000200000-7f0000300000 rw-s 00000000 00:01 99     /memfd:wh-answer (deleted)\n"
      "7f0000300000-7f0000400000 rw-p 00000000 00:00 0      [heap]\n"
      "not a line\n"
      "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0      [stack]");
  // The malformed line is skipped, leaving six of the seven.
  ASSERT_EQ(mappings.size(), 6u);
  EXPECT_EQ(mappings[0], (Mapping{0x55a0c0000000, 0x55a0c0200000, false}));
  EXPECT_EQ(mappings[1], (Mapping{0x7f0000000000, 0x7f0000100000, true}));
  // The no-access, shared, heap and stack lines are not anonymous read-write; only the private
  // rw-p line without a name is.
  for (std::size_t i = 2; i < mappings.size(); ++i) EXPECT_FALSE(mappings[i].anonymous_rw) << i;
}

TEST(FreshMappings, OnlyTheUncoveredPiecesWithinTheSizes) {
  const std::vector<Mapping> before = {
      {100 * M, 110 * M, false},  // reserved, later partly made read-write
      {200 * M, 300 * M, true},   // grew at its end
      {400 * M, 401 * M, true},
  };
  const std::vector<Mapping> now = {
      {50 * M, 70 * M, true},                                 // new
      {90 * M, 105 * M, true},                                // new below, the rest was there
      {105 * M, 110 * M, false},   {200 * M, 330 * M, true},  // merged with what grew
      {400 * M, 401 * M, true},                               // as it was
      {500 * M, 502 * M, true},                               // new, too small
      {600 * M, 5000 * M, true},                              // new, too large
      {6000 * M, 6040 * M, false},
  };
  // 90–105 was new only below 100, and 200–330 only above 300. 500–502 is under the 4M floor and
  // 600–5000 over 1024M, and read-only pieces never count.
  const std::vector<Mapping> want = {
      {50 * M, 70 * M, true}, {90 * M, 100 * M, true}, {300 * M, 330 * M, true}};
  EXPECT_EQ(fresh_ranges(before, now, 4 * M, 1024 * M), want);
  // Identical snapshots have nothing fresh.
  EXPECT_TRUE(fresh_ranges(now, now, 4 * M, 1024 * M).empty());
}

TEST(FreshMappings, SeesAMappingOfThisProcessAppear) {
  const auto before = parse_mappings(read_own_maps());
  ASSERT_FALSE(before.empty());
  constexpr std::size_t size = 16 * M;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  // The 8M to 64M bounds bracket the 16M mapping, and the check below asks only for a range that
  // contains it, not for one equal to it.
  const auto fresh = fresh_ranges(before, parse_mappings(read_own_maps()), 8 * M, 64 * M);
  munmap(map, size);
  EXPECT_TRUE(std::ranges::any_of(
      fresh, [&](const Mapping& m) { return m.start <= start && start + size <= m.end; }));
}

}  // namespace
}  // namespace wh
