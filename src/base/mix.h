// Mixing 64-bit words, for digests, check words and random numbers.
#pragma once

#include <cstdint>

// splitmix64's finaliser: every bit of the input moves about half of the
// output's.
constexpr uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
