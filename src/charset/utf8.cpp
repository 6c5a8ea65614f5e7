/*
 * Checks, decodes, encodes and steps through UTF-8 in the caller's memory, keeping no state
 * between calls. Utf8Sequence does the validation, so its result must be positive before
 * DecodeUtf8 gets it as a length; DecodeUtf8 and EncodeUtf8 only move bits and check nothing.
 * SkipAscii narrows down to the first non-ASCII byte in ever smaller steps.
 */
#include "charset/utf8.h"

#include <cstring>

#include "base/words.h"

namespace charset {
namespace {

constexpr uint64_t kHighBits = 0x80 * words::kEach;

// Sixteen bytes, which GCC and clang OR together in one instruction.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

}  // namespace

int Utf8Sequence(const unsigned char* p, std::size_t n) {
  const unsigned lead = p[0];
  int len;
  unsigned low = 0x80;  // the range of the second byte
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    // A smaller second byte would be overlong: E0 9F BF would spell U+07FF, which fits in two
    // bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    if (static_cast<std::size_t>(i) >= n) return 0;
    const unsigned c = p[i];
    // The offending byte is not counted, so it can start the next character: E2 82 41 gives -2 and
    // 41 is read afresh.
    if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return -i;
  }
  return len;
}

uint32_t DecodeUtf8(const unsigned char* p, int len) {
  // C3 A9 gives 3 << 6 | 0x29, which is U+00E9.
  if (len == 2) return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
  if (len == 3) return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
  return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
}

int EncodeUtf8(uint32_t u, char* out) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | u >> 6);
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    out[0] = static_cast<char>(0xE0 | u >> 12);
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | u >> 18);
  out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (u & 0x3F));
  return 4;
}

std::size_t Utf8CharacterStart(const char* p, std::size_t i) {
  while (i > 0 && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Needs i <= n, since n - i is unsigned and would wrap to a huge count.
std::size_t SkipAscii(const char* p, std::size_t i, std::size_t n) {
  // Files are mostly ASCII, and an ASCII file is all looked through: 128
  // bytes at a time, as fast as the cache that read() has just filled hands
  // them out.
  while (n - i >= 128) {
    Bytes16 v[8];
    std::memcpy(v, p + i, sizeof v);
    const Bytes16 any = v[0] | v[1] | v[2] | v[3] | v[4] | v[5] | v[6] | v[7];
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    // i stays at the start of this block, and the loops below find the byte within it.
    if (((halves[0] | halves[1]) & kHighBits) != 0) break;
    i += 128;
  }
  while (n - i >= 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & kHighBits) != 0) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace charset
