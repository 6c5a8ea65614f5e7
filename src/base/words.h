// Text eight bytes at a time: the row readers and writers work on whole
// words, the first byte of the text in the low byte whatever the machine's
// order.  Inline by force: they run for every field of every row, and the
// constant widths fold away there.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace words {

// A byte times kEach: that byte in every place.
inline constexpr uint64_t kEach = 0x0101010101010101ull;

// The low `bytes` bytes set (all eight from 8 on).
[[gnu::always_inline]] constexpr uint64_t Low(int bytes) {
  return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
}

[[gnu::always_inline]] inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return std::endian::native == std::endian::little ? w : __builtin_bswap64(w);
}

[[gnu::always_inline]] inline void Store8(char* p, uint64_t w) {
  if (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

}  // namespace words
