#include "files/rows/record_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/words.h"
#include "charset/gbk.h"
#include "console/reader.h"
#include "list/row.h"

namespace {

using words::kEach;
using words::Load8;
using words::Low;
using words::Store8;

// Where the value starts in a field of `width` bytes (at most 8) held in the
// low bytes of w, after the blanks that pad it; `width` when all are blanks.
[[gnu::always_inline]] inline int Padding(uint64_t w, int width) {
  uint64_t other = (w ^ (' ' * kEach)) & Low(width);
  return other == 0 ? width : std::countr_zero(other) / 8;
}

// How many bytes from the low one of w are decimal digits (8 when all).
// Digits borrow and carry nothing, so the first byte flagged is exact.
[[gnu::always_inline]] inline int DigitRun(uint64_t w) {
  const uint64_t other = ((w - '0' * kEach) | (w + 0x46 * kEach)) & (0x80 * kEach);
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The value of the n (1 to 8) decimal digits in the low bytes of w, the
// most significant first, converted together.
[[gnu::always_inline]] inline uint32_t DigitsValue(uint64_t w, int n) {
  uint64_t x = n == 8 ? w : (w << (8 * (8 - n))) | ('0' * kEach & Low(8 - n));
  x -= '0' * kEach;
  x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
  x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
  x = (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
  return static_cast<uint32_t>(x);
}

// A number that fills the low `kWidth` bytes of w (at most 8) as "%*d"
// writes it: blanks, [-]digits to the field's end, the first digit before
// index `kDigitsBy`.  The digits are converted together, without a loop
// over them, since their count differs from row to row.
template <int kWidth, int kDigitsBy>
[[gnu::always_inline]] inline bool FieldNumber(uint64_t w, uint32_t* magnitude, bool* negative) {
  int first = Padding(w, kWidth);
  if (first == kWidth) return false;
  *negative = ((w >> (8 * first)) & 0xFF) == '-';
  if (*negative) ++first;
  if (first >= kDigitsBy) return false;
  // Move the digits to the top bytes and put '0's below them.
  uint64_t x = w << (8 * (8 - kWidth));
  const uint64_t below = Low(first + 8 - kWidth);
  x = (x & ~below) | ('0' * kEach & below);
  if (DigitRun(x) < 8) return false;
  *magnitude = DigitsValue(x, 8);
  return true;
}

// "%6d" in the 6 bytes from p (8 readable).
[[gnu::always_inline]] inline bool FixedInt(const char* p, int32_t* out) {
  uint32_t v;
  bool negative;
  if (!FieldNumber<6, 6>(Load8(p) & Low(6), &v, &negative)) return false;
  *out = negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
  return true;
}

// "%6d" of a number of one or two digits, as nearly every sex and age is:
// read without the general conversion, with the same result.
[[gnu::always_inline]] inline bool SmallInt(const char* p, int32_t* out) {
  if (((Load8(p) ^ (' ' * kEach)) & Low(4)) != 0) return false;
  const unsigned tens = static_cast<unsigned char>(p[4]);
  const unsigned units = static_cast<unsigned>(static_cast<unsigned char>(p[5])) - '0';
  if (units > 9) return false;
  if (tens == ' ') {
    *out = static_cast<int32_t>(units);
    return true;
  }
  if (tens - '0' > 9) return false;
  *out = static_cast<int32_t>((tens - '0') * 10 + units);
  return true;
}

// "%6.2f" of a score from 0 to 99.99, as nearly every score is, in the low
// six bytes of w (its point already found): the cents without the general
// conversion.
[[gnu::always_inline]] inline bool SmallScoreCents(uint64_t w, uint32_t* cents) {
  if ((w & 0xFF) != ' ') return false;
  const unsigned tens = (w >> 8) & 0xFF;
  const unsigned units = static_cast<unsigned>((w >> 16) & 0xFF) - '0';
  const unsigned tenths = static_cast<unsigned>((w >> 32) & 0xFF) - '0';
  const unsigned hundredths = static_cast<unsigned>((w >> 40) & 0xFF) - '0';
  if (units > 9 || tenths > 9 || hundredths > 9) return false;
  unsigned whole = units;
  if (tens != ' ') {
    if (tens - '0' > 9) return false;
    whole += (tens - '0') * 10;
  }
  *cents = whole * 100 + tenths * 10 + hundredths;
  return true;
}

// Whether some byte of the low `bytes` bytes of w is white space or a zero,
// which cannot be inside a name.
bool EndsWord(uint64_t w, int bytes) {
  // Bytes up to the blank are suspects (some byte is one exactly when this
  // flags any); the rare suspect that is a harmless control byte is looked
  // at alone.
  const uint64_t mask = Low(bytes);
  const uint64_t x = (w & mask) | (~mask & ('A' * kEach));
  if (((x - 0x21 * kEach) & ~x & (0x80 * kEach)) == 0) return false;
  for (int i = 0; i < bytes; ++i) {
    int c = static_cast<int>((w >> (8 * i)) & 0xFF);
    if (c == 0 || IsSpace(c)) return true;
  }
  return false;
}

// Whether some byte of the low `bytes` bytes of w is charset::kUnconvertible.
bool HasMark(uint64_t w, int bytes) {
  const uint64_t x = (~w & Low(bytes)) | (~Low(bytes) & kEach);  // a mark is now a zero
  return ((x - kEach) & ~x & (0x80 * kEach)) != 0;
}

// The row the program writes (list/row.h), its line break LF or CR LF, every
// field in its columns.  A student number of seven to eleven places
// (numbers past a million, and the ten digits of 2024010001) fills its
// field and pushes the rest of the row right by the places it takes beyond
// its field's, and a name of ten to nineteen bytes (five Chinese characters
// and more, or a long romanised name) pushes what follows it: `p` is where
// the row starts, `q` where it would start for the name to stand in its
// columns, `f` for the fields after the name. Parsed in place, with the same
// values the general readers give: the blanks that follow belong to the next
// record's white space, which the next read skips.  Returns the bytes of the
// row with its line break, 0 for a row not laid out so.
std::size_t ReadInColumns(const char* p, const char* end, bool marks, node* r) {
  constexpr int kIdWidth = static_cast<int>(kIdField.end - kIdField.begin);
  constexpr int kNameWidth = static_cast<int>(kNameField.end - kNameField.begin);
  static_assert(kIdField.begin == 0 && kNameWidth == 9 && kScoreField.end - kScoreField.begin == 6,
                "the words below read the fields as the writer lays them out");
  // Room to read a word at the end of a row and a CR LF.
  constexpr std::ptrdiff_t kReadable = kRowBytes + 3;
  const char* const row = p;
  if (end - p < kReadable) return 0;
  int32_t id = 0;
  const char* q = p;
  if (p[0] != ' ') {
    // A number without padding: the places it takes, sign included.  Up to
    // eight digits come in one word, the ninth and tenth in the next.
    const bool minus = p[0] == '-';
    const char* at = p + (minus ? 1 : 0);
    const uint64_t digits = Load8(at);
    int n = DigitRun(digits);
    if (n == 0 || n + (minus ? 1 : 0) < kIdWidth) return 0;
    if (n + (minus ? 1 : 0) > kIdWidth) {
      uint64_t v = DigitsValue(digits, n);
      if (n == 8) {
        const uint64_t more = Load8(at + 8);
        const int extra = DigitRun(more);
        if (extra > 2) return 0;
        if (extra > 0) v = v * (extra == 1 ? 10 : 100) + DigitsValue(more, extra);
        n += extra;
      }
      // Beyond 32 bits: the general readers' to refuse.
      if (v > (minus ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1)) return 0;
      id = static_cast<int32_t>(minus ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
      q = p + (n + (minus ? 1 : 0) - kIdWidth);
      if (end - q < kReadable) return 0;
    }
  }
  // A name that fills its field and goes on: its bytes up to the first
  // blank, as many beyond the field as a name may have.
  int over = 0;
  if (q[kNameField.end] != ' ') {
    while (over < kNameSize - 1 - kNameWidth && q[kNameField.end + over] != ' ') {
      const int c = static_cast<unsigned char>(q[kNameField.end + over]);
      if (c == 0 || IsSpace(c) || (marks && c == charset::kUnconvertible)) return 0;
      ++over;
    }
    if (q[kNameField.end + over] != ' ' || q[kNameField.begin] == ' ') return 0;
  }
  const char* const f = q + over;
  if (end - f < kReadable) return 0;
  // The line break may be a CR LF, as Notepad saves it: one line either way.
  const bool crlf = f[kScoreField.end] == '\r' && f[kScoreField.end + 1] == '\n';
  if ((f[kScoreField.end] != '\n' && !crlf) || q[kIdField.end] != ' ') return 0;
  if (q == p && !FixedInt(p, &id)) return 0;
  p = f;
  // The blanks between the fields.
  constexpr uint64_t kBlanks = ' ' * kEach;
  constexpr int kGap = static_cast<int>(kSexField.begin - kNameField.end);
  static_assert(
      kAgeField.begin - kSexField.end == kGap && kScoreField.begin - kAgeField.end == kGap,
      "the fields after the name stand apart alike");
  if (((Load8(p + kNameField.end) ^ kBlanks) & Low(kGap)) != 0 ||
      ((Load8(p + kSexField.end) ^ kBlanks) & Low(kGap)) != 0 ||
      ((Load8(p + kAgeField.end) ^ kBlanks) & Low(kGap)) != 0) {
    return 0;
  }
  // The score: [-]digits, a point and two decimals, read as cents with at
  // least one digit before the point.
  const uint64_t score = Load8(p + kScoreField.begin);
  if (((score >> 24) & 0xFF) != '.') return 0;
  uint32_t cents;
  bool negative = false;
  if (!SmallScoreCents(score, &cents) &&
      !FieldNumber<5, 3>((score & Low(3)) | ((score >> 8) & (Low(5) & ~Low(3))), &cents,
                         &negative)) {
    return 0;
  }
  // The name: 1 to 9 bytes at the end of its field, none of which ends a
  // word, and those beyond it.
  const uint64_t lo = Load8(q + kNameField.begin);
  const uint64_t hi = static_cast<unsigned char>(q[kNameField.end - 1]);
  if (hi == 0 || IsSpace(static_cast<int>(hi))) return 0;
  const int pad = Padding(lo, 8);
  if (pad < 8 && EndsWord(lo >> (8 * pad), 8 - pad)) return 0;
  if (marks && (hi == charset::kUnconvertible || (pad < 8 && HasMark(lo >> (8 * pad), 8 - pad))))
    return 0;
  int32_t sex, age;
  if (!SmallInt(p + kSexField.begin, &sex) && !FixedInt(p + kSexField.begin, &sex)) return 0;
  if (!SmallInt(p + kAgeField.begin, &age) && !FixedInt(p + kAgeField.begin, &age)) return 0;
  r->id = id;
  r->sex = sex;
  r->age = age;
  // "-0.00" reads as a negative zero.
  const float value = static_cast<float>(cents) / 1e2f;
  r->score = negative ? -value : value;
  // The name's bytes moved to the front, zeros after them.
  uint64_t front = hi;
  uint64_t back = 0;
  if (pad == 0) {
    front = lo;
    back = hi;
  } else if (pad < 8) {
    front = lo >> (8 * pad) | hi << (64 - 8 * pad);
  }
  if (over == 0) {
    Store8(r->name, front);
    Store8(r->name + 8, back);
    std::memset(r->name + 16, 0, kNameSize - 16);
  } else {
    const std::size_t bytes = kNameWidth + static_cast<std::size_t>(over);
    std::memcpy(r->name, q + kNameField.begin, bytes);
    std::memset(r->name + bytes, 0, kNameSize - bytes);
  }
  return static_cast<std::size_t>(p - row) + kRowBytes + (crlf ? 1 : 0);
}

}  // namespace

bool ScanRecordLine(Input& in, node* r) {
  // Leading blanks (the id's padding) are white space before the record;
  // after a CR they might follow the LF of a CR LF, which the general
  // readers count.
  if (in.after_cr) return false;
  const std::string_view bytes = in.Buffered();
  const std::size_t taken =
      ReadInColumns(bytes.data(), bytes.data() + bytes.size(), in.marks_unconvertible, r);
  if (taken == 0) return false;
  in.Advance(taken);
  ++in.line_breaks;
  return true;
}
