#include "list/row.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

char* Blanks(char* out, std::size_t n) { return std::fill_n(out, n, ' '); }

// Writes `digits` right-aligned in `width`, after blanks.
char* Pad(char* out, const char* digits, std::size_t len, std::size_t width) {
  for (std::size_t i = len; i < width; ++i) *out++ = ' ';
  std::memcpy(out, digits, len);
  return out + len;
}

// "%6d"
char* FormatInt(char* out, int32_t v) {
  char tmp[12];
  char* end = tmp + sizeof tmp;
  char* p = end;
  uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) *--p = '-';
  return Pad(out, p, static_cast<std::size_t>(end - p), 6);
}

// "%6.2f" of the score widened to double.  A float times 100 is exact in a
// double (24 + 7 significant bits), and nearbyint rounds halves to even as
// printf does, so the cents below are printf's to the last digit.
char* WriteScore(char* out, float score) {
  double d = score;
  if (!(std::fabs(d) < 1e15)) {  // huge, infinite or NaN: printf's own spelling
    char wide[64];
    int n = std::snprintf(wide, sizeof wide, "%6.2f", d);
    std::memcpy(out, wide, static_cast<std::size_t>(n));
    return out + n;
  }
  auto cents = static_cast<uint64_t>(std::nearbyint(std::fabs(d) * 100.0));
  char tmp[24];
  char* end = tmp + sizeof tmp;
  char* p = end;
  *--p = static_cast<char>('0' + cents % 10);
  *--p = static_cast<char>('0' + cents / 10 % 10);
  *--p = '.';
  uint64_t whole = cents / 100;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (std::signbit(d)) *--p = '-';
  return Pad(out, p, static_cast<std::size_t>(end - p), 6);
}

}  // namespace

std::size_t FormatRow(const node& r, char* out) {
  char* p = FormatInt(out, r.id);
  *p++ = ' ';
  p = Pad(p, r.name, std::strlen(r.name), 9);
  p = FormatInt(Blanks(p, 3), r.sex % 2);
  p = FormatInt(Blanks(p, 3), r.age);
  p = WriteScore(Blanks(p, 3), r.score);
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

std::size_t FormatScore(float score, char* out) {
  return static_cast<std::size_t>(WriteScore(out, score) - out);
}

std::size_t FormatCount(long long n, char* out) {
  char tmp[24];
  char* end = tmp + sizeof tmp;
  char* p = end;
  unsigned long long m =
      n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (n < 0) *--p = '-';
  std::size_t len = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, len);
  return len;
}
