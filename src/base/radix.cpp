/*
 * Sorts unsigned keys by counting digits, lowest digit first. One read of the keys fills the
 * counts for all three digits; the passes then move the keys back and forth between the two
 * arrays.
 */
#include "base/radix.h"

#include <cstring>

namespace {

// Three passes of 11, 11 and 10 bits over the 32 bits from `low` up.
template <typename Key>
void ThreePasses(Key* keys, Key* scratch, std::size_t n, int low) {
  constexpr int kBits[] = {11, 11, 10};
  const int shift[] = {low, low + 11, low + 22};
  std::size_t count[3][1 << 11] = {};
  for (std::size_t i = 0; i < n; ++i) {
    for (int d = 0; d < 3; ++d) ++count[d][(keys[i] >> shift[d]) & ((1u << kBits[d]) - 1)];
  }
  Key* from = keys;
  Key* to = scratch;
  for (int d = 0; d < 3; ++d) {
    std::size_t* c = count[d];
    // A digit that all keys share moves nothing.
    bool one = false;
    // With n = 0 the counts all equal n, so no pass runs.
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
    const Key mask = (Key{1} << kBits[d]) - 1;
    // Reading `from` upwards keeps keys with equal digits in order, which preserves the work of
    // the earlier passes.
    for (std::size_t i = 0; i < n; ++i) to[c[(from[i] >> shift[d]) & mask]++] = from[i];
    Key* t = from;
    from = to;
    to = t;
  }
  // After one or three moves the result lies in `scratch`.
  if (from != keys) std::memcpy(keys, from, n * sizeof *keys);
}

}  // namespace

void SortByUpperHalf(uint64_t* keys, uint64_t* scratch, std::size_t n) {
  ThreePasses(keys, scratch, n, 32);
}

void SortNumbers(uint32_t* numbers, uint32_t* scratch, std::size_t n) {
  ThreePasses(numbers, scratch, n, 0);
}
