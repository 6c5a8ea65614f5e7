// How the exchange sort places equal student numbers, computed directly.
//
// The exchange sort compares each record with every later one and swaps when
// the earlier number is greater.  With distinct numbers that is plain
// sorting.  Records sharing a number x, though, are reordered by the swaps
// that smaller numbers cause, and their final order depends only on the
// records numbered x or less (the details are in placement.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace placement {

// A sort key: the biased number in the upper half, the list position below.
inline uint32_t KeyPos(uint64_t key) { return static_cast<uint32_t>(key); }
inline uint32_t KeyId(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// Where each record's payload comes from, by position in the sorted list:
// four bytes a position, read and written whole, in memory that also holds
// other words.
struct SourceArray {
  unsigned char* bytes;
  uint32_t Get(std::size_t k) const {
    uint32_t v;
    std::memcpy(&v, bytes + 4 * k, 4);
    return v;
  }
  void Put(std::size_t k, uint32_t v) { std::memcpy(bytes + 4 * k, &v, 4); }
};

// The most records that share one number, in sorted (number, position)
// keys.
std::size_t LargestGroup(const uint64_t* keys, std::size_t n);

// Where each record's payload comes from when numbers repeat (at most
// `largest` records to one): src[k] is the list position whose payload goes
// to position k.  keys are sorted (number, position) pairs; `spare` holds n
// counters, for a tree over the positions.  False when the heap has no room.
bool Sources(const uint64_t* keys, std::size_t n, std::size_t largest, SourceArray src,
             uint32_t* spare);

}  // namespace placement
