// Sets of small numbers as bits, 64 to a word, bit i in word i / 64.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bitmap {

// The words that hold `bits` bits.
constexpr std::size_t Words(uint64_t bits) { return static_cast<std::size_t>((bits + 63) / 64); }

inline bool Test(const uint64_t* bits, uint64_t i) { return (bits[i / 64] >> (i % 64)) & 1; }
inline void Set(uint64_t* bits, uint64_t i) { bits[i / 64] |= uint64_t{1} << (i % 64); }

}  // namespace bitmap
