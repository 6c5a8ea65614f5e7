#include "base/radix.h"

#include <cstring>

void SortByUpperHalf(uint64_t* keys, uint64_t* scratch, std::size_t n) {
  constexpr int kBits[] = {11, 11, 10};
  constexpr int kShift[] = {32, 43, 54};
  std::size_t count[3][1 << 11] = {};
  for (std::size_t i = 0; i < n; ++i) {
    for (int d = 0; d < 3; ++d) ++count[d][(keys[i] >> kShift[d]) & ((1u << kBits[d]) - 1)];
  }
  uint64_t* from = keys;
  uint64_t* to = scratch;
  for (int d = 0; d < 3; ++d) {
    std::size_t* c = count[d];
    // A digit that all keys share moves nothing.
    bool one = false;
    for (std::size_t b = 0; b < (std::size_t{1} << kBits[d]); ++b) {
      if (c[b] == n) one = true;
    }
    if (one) continue;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < (std::size_t{1} << kBits[d]); ++b) {
      std::size_t k = c[b];
      c[b] = sum;
      sum += k;
    }
    const uint64_t mask = (uint64_t{1} << kBits[d]) - 1;
    for (std::size_t i = 0; i < n; ++i) to[c[(from[i] >> kShift[d]) & mask]++] = from[i];
    uint64_t* t = from;
    from = to;
    to = t;
  }
  if (from != keys) std::memcpy(keys, from, n * sizeof *keys);
}
