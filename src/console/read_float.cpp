// Reading a float as strtof does, from a stream, in bounded memory.
//
// strtof's value depends on the leading significant digits only: a float
// rounds on boundaries that need at most 112 significant decimal digits (25
// bits in hexadecimal).  So the reader keeps the first kKept significant
// digits, remembers whether any non-zero digit followed them (one more digit
// '1' stands for all of them, breaking ties the way they would), counts the
// positions dropped and the digits after the point, and hands strtof a short
// text of the same value.  Leading zeros are not kept at all.

#include <cstdlib>
#include <limits>

#include "base/decimal.h"
#include "console/full_width.h"
#include "console/read_float.h"
#include "console/reader.h"

namespace {

// ScanPlainDecimal (read_float.h), inlined where a file's scores are read,
// as it always was, though typed input and the sheets call it too.
[[gnu::always_inline]] inline std::size_t PlainDecimalAt(const char* p, const char* end,
                                                         float* out);

}  // namespace

namespace {

constexpr int kKeptDecimal = 200;
constexpr int kKeptHex = 32;
// Far beyond any float's range, so clamping an exponent here changes nothing.
constexpr long long kExponentCap = 1000000;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
int DigitValue(int c, int base) { return base == 16 ? HexValue(c) : IsDigit(c) ? c - '0' : -1; }

// The readers below take an Input's bytes or, typed, its characters
// (full_width::Chars), each as its ASCII form.

// Whether the bytes at `at` spell `word` (lower case), in any case.
template <typename Chars>
bool Spells(Chars& in, std::size_t at, const char* word) {
  for (std::size_t i = 0; word[i] != '\0'; ++i) {
    if (Lower(in.Peek(at + i)) != word[i]) return false;
  }
  return true;
}

// A plain decimal longer than this goes to the general reader.
constexpr std::size_t kPlainLongest = 64;

constexpr float kTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A plain decimal through Peek, for bytes not all buffered yet: the word is
// copied (a person has typed it whole) and scanned as the buffered bytes
// are.  The word's end stands for whatever follows it.
template <typename Chars>
std::size_t ReadPlainDecimal(Chars& in, float* out) {
  char word[kPlainLongest + 2];
  std::size_t n = 0;
  for (int c = in.Peek(); n <= kPlainLongest && c >= 0 && !IsSpace(c); c = in.Peek(n)) {
    word[n++] = static_cast<char>(c);
  }
  word[n] = ' ';
  return PlainDecimalAt(word, word + n + 1, out);
}

// The text handed to strtof.
struct Text {
  char bytes[kKeptDecimal + 64];
  std::size_t len = 0;
  void Put(char c) { bytes[len++] = c; }
  void PutNumber(long long v) { len += DecimalOf(v, bytes + len); }
  float Parse() {
    bytes[len] = '\0';
    return std::strtof(bytes, nullptr);
  }
};

// Takes the digits and point of a mantissa in `base` (the prefix already
// taken), then its exponent, and returns the value.
template <typename Chars>
float ReadMantissa(Chars& in, int base, bool negative) {
  const int kept_max = base == 16 ? kKeptHex : kKeptDecimal;
  Text t;
  if (negative) t.Put('-');
  if (base == 16) {
    t.Put('0');
    t.Put('x');
  }
  int kept = 0;
  bool sticky = false;
  long long dropped = 0;   // significant digits after the kept ones
  long long fraction = 0;  // digits after the point
  bool point = false;
  for (;;) {
    int c = in.Peek();
    int d = DigitValue(c, base);
    if (d >= 0) {
      if (kept == 0 && d == 0) {
        // a leading zero adds nothing
      } else if (kept < kept_max) {
        t.Put(static_cast<char>(c));
        ++kept;
      } else {
        ++dropped;
        sticky = sticky || d != 0;
      }
      if (point) ++fraction;
      in.Advance();
    } else if (c == '.' && !point) {
      point = true;
      in.Advance();
    } else {
      break;
    }
  }
  if (kept == 0) t.Put('0');
  long long exponent = 0;
  if (Lower(in.Peek()) == (base == 16 ? 'p' : 'e')) {
    std::size_t at = 1;
    int sign = in.Peek(1);
    if (sign == '+' || sign == '-') at = 2;
    if (IsDigit(in.Peek(at))) {
      in.Advance(at);
      for (int c = in.Peek(); IsDigit(c); c = in.Peek()) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
        in.Advance();
      }
      if (sign == '-') exponent = -exponent;
    }
  }
  const int per_digit = base == 16 ? 4 : 1;  // exponent units of one digit
  exponent += (dropped - fraction) * per_digit;
  if (sticky) {
    t.Put('1');
    exponent -= per_digit;
  }
  if (exponent > kExponentCap) exponent = kExponentCap;
  if (exponent < -kExponentCap) exponent = -kExponentCap;
  t.Put(base == 16 ? 'p' : 'e');
  t.PutNumber(exponent);
  return t.Parse();
}

inline std::size_t PlainDecimalAt(const char* p, const char* end, float* out) {
  const char* start = p;
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  uint32_t digits = 0;
  int decimals = -1;
  bool any = false;
  for (; p < end; ++p) {
    if (p - start > static_cast<std::ptrdiff_t>(kPlainLongest)) return 0;
    if (IsDigit(*p)) {
      digits = digits * 10 + static_cast<uint32_t>(*p - '0');
      if (digits >= (1u << 24)) return 0;
      any = true;
      if (decimals >= 0 && ++decimals > 10) return 0;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  // The byte after the number decides whether it is plain: it must be there.
  if (!any || p == end || Lower(*p) == 'e' || Lower(*p) == 'x') return 0;
  float value = static_cast<float>(digits) / kTen[decimals < 0 ? 0 : decimals];
  *out = negative ? -value : value;
  return static_cast<std::size_t>(p - start);
}

}  // namespace

namespace {

template <typename Chars>
ReadResult ReadFloatFrom(Chars& in, float* out) {
  if (in.Peek() < 0) return ReadResult::kEnd;
  if (std::size_t n = ReadPlainDecimal(in, out)) {
    in.Advance(n);
    return ReadResult::kOk;
  }
  std::size_t k = 0;  // bytes of sign
  int c = in.Peek();
  bool negative = c == '-';
  if (c == '-' || c == '+') c = in.Peek(++k);

  if (Spells(in, k, "inf")) {
    in.Advance(k + (Spells(in, k + 3, "inity") ? 8 : 3));
    *out =
        negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return ReadResult::kOk;
  }
  if (Spells(in, k, "nan")) {
    // "nan(chars)" is taken whole when the parenthesis closes within the
    // look-ahead; the chars become the NaN's payload bits, as for strtof.
    Text t;
    if (negative) t.Put('-');
    for (char n : {'n', 'a', 'n'}) t.Put(n);
    std::size_t taken = k + 3;
    if (in.Peek(taken) == '(') {
      std::size_t j = taken + 1;
      for (int p = in.Peek(j); IsDigit(p) || (Lower(p) >= 'a' && Lower(p) <= 'z') || p == '_';) {
        p = in.Peek(++j);
      }
      if (in.Peek(j) == ')') {
        if (j + 1 - taken <= 64) {
          for (std::size_t i = taken; i <= j; ++i) t.Put(static_cast<char>(in.Peek(i)));
        }
        taken = j + 1;
      }
    }
    in.Advance(taken);
    *out = t.Parse();
    return ReadResult::kOk;
  }
  if (c == '0' && Lower(in.Peek(k + 1)) == 'x' &&
      (HexValue(in.Peek(k + 2)) >= 0 || (in.Peek(k + 2) == '.' && HexValue(in.Peek(k + 3)) >= 0))) {
    in.Advance(k + 2);
    *out = ReadMantissa(in, 16, negative);
    return ReadResult::kOk;
  }
  if (IsDigit(c) || (c == '.' && IsDigit(in.Peek(k + 1)))) {
    in.Advance(k);
    *out = ReadMantissa(in, 10, negative);
    return ReadResult::kOk;
  }
  return ReadResult::kNotNumber;
}

// What a person types needs no speed: kept out of the way of the file's
// readers.
[[gnu::cold, gnu::noinline]] ReadResult ReadTypedFloat(Input& in, float* out) {
  SkipSpace(in);
  full_width::Chars chars(in);
  return ReadFloatFrom(chars, out);
}

}  // namespace

std::size_t ScanPlainDecimal(const char* p, const char* end, float* out) {
  return PlainDecimalAt(p, end, out);
}

ReadResult ReadFloat(Input& in, float* out) {
  if (in.full_width_forms) return ReadTypedFloat(in, out);
  SkipSpace(in);
  return ReadFloatFrom(in, out);
}
