#include "sheet/row_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/words.h"
#include "charset/gbk.h"
#include "console/read_float.h"
#include "console/reader.h"

namespace {

using words::kEach;
using words::Load8;
using words::Low;

// The buffered bytes a field of the five needs ahead of it, so that reading
// it needs no other bound: at most 12 bytes of a number, 20 of a name, 66
// of a score (ScanPlainDecimal's longest and the byte after it), a line
// end, and a word loaded past any of them.
constexpr std::ptrdiff_t kWindow = 12 * 3 + 20 + 66 + 2 + 8;

bool IsDigit(char b) { return b >= '0' && b <= '9'; }

// Ends a field: the separator or a line end.
bool EndsField(char b, char separator) { return b == separator || b == '\n' || b == '\r'; }

// How many bytes from the low one of w are decimal digits (8 when all).
// Digits borrow and carry nothing, so the first byte flagged is exact.
[[gnu::always_inline]] inline int DigitRun(uint64_t w) {
  const uint64_t other = ((w - '0' * kEach) | (w + 0x46 * kEach)) & (0x80 * kEach);
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The value of the n (1 to 8) decimal digits in the low bytes of w, the
// most significant first, converted together: moved to the top with '0's
// below them, then pairs, fours and all eight at once.
[[gnu::always_inline]] inline uint64_t DigitsValue(uint64_t w, int n) {
  uint64_t x = n == 8 ? w : (w << (8 * (8 - n))) | ('0' * kEach & Low(8 - n));
  x -= '0' * kEach;
  x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
  x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
  return (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
}

// An optionally signed run of at most ten digits within 32 bits, up to the
// field's end: up to eight digits at once, then the last two of a ten-digit
// student number one by one.
[[gnu::always_inline]] inline bool PlainInt(const char*& p, char separator, int32_t* out) {
  const char* q = p;
  // One or two digits, as nearly every sex and age has, without the rest.
  if (IsDigit(q[0]) && EndsField(q[1], separator)) {
    *out = q[0] - '0';
    p = q + 1;
    return true;
  }
  if (IsDigit(q[0]) && IsDigit(q[1]) && EndsField(q[2], separator)) {
    *out = (q[0] - '0') * 10 + (q[1] - '0');
    p = q + 2;
    return true;
  }
  const bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  const uint64_t w = Load8(q);
  const int n = DigitRun(w);
  if (n == 0) return false;
  auto v = static_cast<int64_t>(DigitsValue(w, n));
  q += n;
  if (n == 8) {
    for (int k = 0; k < 2 && IsDigit(*q); ++k) v = v * 10 + (*q++ - '0');
    if (IsDigit(*q)) return false;
  }
  if (!EndsField(*q, separator)) return false;
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  p = q;
  return true;
}

// Powers of ten that a float holds exactly.
constexpr float kTen[] = {1e0f, 1e1f, 1e2f};

// A score of one to three digits and up to two decimals ("75", "88.5",
// "100", "59.99"), as nearly every sheet shows its scores, read as
// ScanPlainDecimal reads it: the digits, a whole number below 2^24, over a
// power of ten, both exact in a float, so the one rounding of the division
// is strtof's.  Any other plain decimal goes to ScanPlainDecimal itself.
[[gnu::always_inline]] inline bool PlainScore(const char*& p, const char* end, char separator,
                                              float* out) {
  const char* q = p;
  unsigned digits = 0;
  while (q - p < 3 && IsDigit(*q)) digits = digits * 10 + static_cast<unsigned>(*q++ - '0');
  if (q != p) {
    int decimals = 0;
    // A decimal comma, where the comma cannot be the separator.
    if (*q == '.' || (*q == ',' && separator != ',')) {
      for (++q; decimals < 2 && IsDigit(*q); ++decimals) {
        digits = digits * 10 + static_cast<unsigned>(*q++ - '0');
      }
    }
    if (EndsField(*q, separator)) {
      *out = static_cast<float>(digits) / kTen[decimals];
      p = q;
      return true;
    }
  }
  const std::size_t n = ScanPlainDecimal(p, end, out);
  if (n == 0 || !EndsField(p[n], separator)) return false;
  p += n;
  return true;
}

// A name of 1 to 19 bytes of ASCII without blanks, control bytes or quotes,
// and of GBK characters but the ideographic space (A1 A1) and the mark of a
// character GBK has not (kUnconvertible), not beginning with the export's
// apostrophe.  Whether the bytes beyond ASCII are whole GBK characters is
// not looked at here: a UTF-8 file's text holds nothing else (students_text.h),
// and in a GBK file's the system's conversion tells.
[[gnu::always_inline]] inline bool PlainName(const char*& p, char separator, bool gbk_names,
                                             char* name) {
  const char* q = p;
  const char* longest = p + kMaxName;
  bool beyond_ascii = false;
  if (*q == '\'') return false;
  while (q <= longest) {
    const auto b = static_cast<unsigned char>(*q);
    if (b < 0x80) {
      if (EndsField(*q, separator)) break;
      if (b <= ' ' || b == '"') return false;
      ++q;
      continue;
    }
    if (b == 0xFF || (b == 0xA1 && static_cast<unsigned char>(q[1]) == 0xA1)) return false;
    beyond_ascii = true;
    q += 2;
  }
  const auto length = static_cast<std::size_t>(q - p);
  if (length == 0 || length > static_cast<std::size_t>(kMaxName)) return false;
  if (gbk_names && beyond_ascii) {
    char utf8[3 * kMaxName];
    std::size_t made = 0;
    if (charset::Utf8Of(std::string_view(p, length), utf8, &made) != charset::Answer::kFound) {
      return false;
    }
  }
  // The whole field's worth at once; the window holds it.
  std::memcpy(name, p, kNameSize);
  name[length] = '\0';
  p = q;
  return true;
}

// A field none of the five: its text matters not, only that it holds no
// quote, which would change where it ends.
bool PastPlainField(const char*& p, const char* end, char separator) {
  const char* q = p;
  for (; q < end && !EndsField(*q, separator); ++q) {
    if (*q == '"') return false;
  }
  if (q == end) return false;
  p = q;
  return true;
}

struct Row {
  const char* p;  // the field being read
  const char* end;
  char separator;
  bool gbk_names;
};

// Reads field `field` as the layout has it, into `r` or past it.
bool PlainField(Row& row, const SheetLayout& layout, int* next, long field, node* r) {
  if (*next == kSheetColumns || layout.field[*next] != field) {
    return PastPlainField(row.p, row.end, row.separator);
  }
  if (row.end - row.p < kWindow) return false;
  switch (layout.column[(*next)++]) {
    case SheetColumn::kId:
      return PlainInt(row.p, row.separator, &r->id);
    case SheetColumn::kName:
      return PlainName(row.p, row.separator, row.gbk_names, r->name);
    case SheetColumn::kSex:
      return PlainInt(row.p, row.separator, &r->sex);
    case SheetColumn::kAge:
      return PlainInt(row.p, row.separator, &r->age);
    case SheetColumn::kScore:
      return PlainScore(row.p, row.end, row.separator, &r->score);
  }
  return false;
}

}  // namespace

bool ScanPlainRow(const char*& at, const char* end, const SheetLayout& layout, int separator,
                  bool gbk_names, node* r) {
  // A separator beyond '?' could be a GBK character's trail byte.
  if (separator >= 0x40) return false;
  Row row{at, end, static_cast<char>(separator), gbk_names};
  const char*& p = row.p;
  const char sep = row.separator;
  int next = 0;
  long field = 1;
  bool read;
  if (layout.in_row_order) {
    // Nearly every sheet: the five first, in the record row's order, read
    // without a turn through the layout for each.
    read = end - p >= kWindow && PlainInt(p, sep, &r->id) && *p++ == sep &&
           PlainName(p, sep, gbk_names, r->name) && *p++ == sep && PlainInt(p, sep, &r->sex) &&
           *p++ == sep && PlainInt(p, sep, &r->age) && *p++ == sep &&
           PlainScore(p, end, sep, &r->score);
    next = kSheetColumns;
    field = kSheetColumns;
  } else {
    read = PlainField(row, layout, &next, field, r);
  }
  while (read && *p == sep) {
    ++p;
    read = PlainField(row, layout, &next, ++field, r);
  }
  // At a line end, which the last field's reader saw within the bytes.
  if (!read || next < kSheetColumns) return false;
  if (*p == '\r' && (end - p < 2 || *++p != '\n')) return false;
  at = p + 1;
  return true;
}
