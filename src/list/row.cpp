#include "list/row.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/decimal.h"
#include "base/words.h"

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
  char digits[24];
  return Pad(out, digits, DecimalOf(v, digits), 6);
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

// ---- The row in its columns, built a word at a time ----------------------
//
// When every value fits its field, which is the usual case, the row is laid
// out in its columns (row.h); each value is converted to eight digits at
// once and stored as one word ending where its field ends.

using words::kEach;
using words::Load8;
using words::Low;
using words::Store8;

// The eight decimal digits of n < 10^8 as numbers 0..9, the most
// significant in the low byte: halves, then quarters, then digits, each
// step dividing every lane at once.
[[gnu::always_inline]] inline uint64_t EightDigits(uint32_t n) {
  uint64_t x = (n / 10000) | (uint64_t{n % 10000} << 32);
  uint64_t q = ((x * 5243) >> 19) & 0x0000007F0000007Full;  // lane / 100
  x = q | ((x - q * 100) << 16);
  q = ((x * 103) >> 10) & 0x000F000F000F000Full;  // lane / 10
  return q | ((x - q * 10) << 8);
}

// The number right-aligned in a word of eight bytes, blanks before it;
// `width` is how many bytes it takes, sign included.
[[gnu::always_inline]] inline uint64_t RightAligned(uint64_t digits, bool negative, int fewest,
                                                    int* width) {
  const int lead = digits == 0 ? 8 : std::countr_zero(digits) / 8;  // zeros before the first digit
  const int d = std::max(8 - lead, fewest);
  uint64_t x = digits + '0' * kEach;
  x = (x & ~Low(8 - d)) | (' ' * kEach & Low(8 - d));
  *width = d + (negative ? 1 : 0);
  if (negative && d < 8) {
    const int at = 8 * (8 - d - 1);
    x = (x & ~(uint64_t{0xFF} << at)) | (uint64_t{'-'} << at);
  }
  return x;
}

// "%6d" fits, as a word: the number's field ending at the word's end.
[[gnu::always_inline]] inline bool FitsInt(int32_t v, uint64_t* word) {
  // One or two digits, as nearly every sex and age has: no conversion.
  if (v >= 0 && v < 100) {
    const auto units = static_cast<uint64_t>('0' + v % 10) << 56;
    *word = v < 10 ? (' ' * kEach & Low(7)) | units
                   : (' ' * kEach & Low(6)) | static_cast<uint64_t>('0' + v / 10) << 48 | units;
    return true;
  }
  const uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  if (m > 999999) return false;
  int width;
  *word = RightAligned(EightDigits(m), v < 0, 1, &width);
  return width <= 6;
}

// The score's word, its field ending where the word ends, for a score from
// 0 to 99.99 as nearly every score is: no conversion.
[[gnu::always_inline]] inline bool SmallScoreWord(uint32_t cents, bool negative, uint64_t* word) {
  if (cents > 9999 || negative) return false;
  const uint32_t whole = cents / 100;
  const uint32_t part = cents % 100;
  const uint64_t tens = whole < 10 ? ' ' : '0' + whole / 10;
  *word = (' ' * kEach & Low(3)) | tens << 24 | uint64_t{'0' + whole % 10} << 32 |
          uint64_t{'.'} << 40 | uint64_t{'0' + part / 10} << 48 | uint64_t{'0' + part % 10} << 56;
  return true;
}

// "%6d" of a number too wide for its six places, which then takes as many
// as it needs (7 to 11): its text at `out` (16 blanks); returns the places
// taken.  Ten digits, as in 2024010001, are two words of digits.
[[gnu::always_inline]] inline int WideInt(int32_t v, char* out) {
  const uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  char* p = out;
  if (v < 0) *p++ = '-';
  if (m >= 100000000) {
    const uint32_t high = m / 100000000;
    if (high >= 10) *p++ = static_cast<char>('0' + high / 10);
    *p++ = static_cast<char>('0' + high % 10);
    Store8(p, EightDigits(m % 100000000) + '0' * kEach);
    return static_cast<int>(p + 8 - out);
  }
  // Six to eight digits: the word's leading zeros shifted out, blanks in.
  const uint64_t digits = EightDigits(m) + '0' * kEach;
  const int d = m >= 10000000 ? 8 : m >= 1000000 ? 7 : 6;
  Store8(p, (digits >> (8 * (8 - d))) | (' ' * kEach & ~Low(d)));
  return static_cast<int>(p + d - out);
}

bool WriteInColumns(const node& r, char* out, std::size_t* length) {
  uint64_t id = 0;
  uint64_t sex, age;
  if (!FitsInt(r.sex % 2, &sex) || !FitsInt(r.age, &age)) return false;
  // A number wider than its field pushes the rest of the row right.
  int places = 6;
  char wide[16];
  if (!FitsInt(r.id, &id)) {
    Store8(wide, ' ' * kEach);
    Store8(wide + 8, ' ' * kEach);
    places = WideInt(r.id, wide);
  }
  const double d = r.score;
  if (!(std::fabs(d) < 1e5)) return false;
  const auto cents = static_cast<uint32_t>(std::nearbyint(std::fabs(d) * 100.0));
  if (cents > 99999) return false;
  uint64_t score;
  if (!SmallScoreWord(cents, std::signbit(d), &score)) {
    // The eight digits of the cents become a word of five places for the
    // whole part (at least one digit, the sign before it), the point and the
    // two decimals; the field has three places for the whole part.
    const uint64_t digits = EightDigits(cents);
    const uint64_t whole = ((digits >> 8) & Low(5)) << 24;  // in the top five bytes
    int width;
    score = RightAligned(whole, std::signbit(d), 1, &width) >> 24;
    if (width > 3) return false;
    score = (score & Low(5)) | (uint64_t{'.'} << 40) | ((digits + '0' * kEach) & ~Low(6));
  }
  // The name: at most as many bytes as its field, right-aligned in it.
  constexpr int kNameWidth = static_cast<int>(kNameField.end - kNameField.begin);
  static_assert(kNameWidth == 9, "a name's field is a byte and a word");
  const uint64_t name = Load8(r.name);
  const uint64_t zeros = (name - kEach) & ~name & (0x80 * kEach);
  int len = zeros != 0 ? std::countr_zero(zeros) / 8 : r.name[8] == '\0' ? 8 : 9;
  if (len == kNameWidth && r.name[kNameWidth] != '\0') return false;
  // Blanks first; each field's word then ends where the field ends.
  constexpr int kIdWidth = static_cast<int>(kIdField.end - kIdField.begin);
  char* const row = out;
  out += places - kIdWidth;
  std::memset(out, ' ', kRowBytes + 4);
  if (places == kIdWidth) {
    Store8(out, (id >> (8 * (8 - kIdWidth))) | (' ' * kEach & ~Low(kIdWidth)));
  } else {
    std::memcpy(row, wide, 16);
  }
  if (len == kNameWidth) {
    out[kNameField.begin] = r.name[0];
    Store8(out + kNameField.end - 8, Load8(r.name + 1));
  } else {
    Store8(out + kNameField.end - 8,
           len == 0 ? ' ' * kEach : (name << (8 * (8 - len))) | (' ' * kEach & Low(8 - len)));
  }
  Store8(out + kSexField.end - 8, sex);
  Store8(out + kAgeField.end - 8, age);
  Store8(out + kScoreField.end - 8, score);
  out[kScoreField.end] = '\n';
  *length = static_cast<std::size_t>(out + kRowBytes - row);
  return true;
}

}  // namespace

std::size_t FormatRow(const node& r, char* out) {
  std::size_t length;
  if (WriteInColumns(r, out, &length)) return length;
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
