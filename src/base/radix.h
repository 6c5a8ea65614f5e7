// Sorting keys by their numbers, stably, in linear time.
#pragma once

#include <cstddef>
#include <cstdint>

// Sorts keys[0..n) by key >> 32 (unsigned), keeping the order of keys with
// equal upper halves; `scratch` holds n keys.  Three passes of 11 bits.
void SortByUpperHalf(uint64_t* keys, uint64_t* scratch, std::size_t n);

// Sorts numbers[0..n) ascending (unsigned); `scratch` holds n numbers.
void SortNumbers(uint32_t* numbers, uint32_t* scratch, std::size_t n);

// A signed 32-bit number as an unsigned one of the same order.
inline uint32_t Biased(int32_t v) { return static_cast<uint32_t>(v) ^ 0x80000000u; }
