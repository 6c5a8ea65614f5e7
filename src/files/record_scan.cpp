#include "files/record_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "console/reader.h"

namespace {

const char* SkipBlanks(const char* p, const char* end) {
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    uint64_t differ = word ^ kBlanks;
    if (differ != 0) {
      int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                           : std::countl_zero(differ);
      return p + bit / 8;
    }
    p += 8;
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

struct Scan {
  const char* p;
  const char* end;
  long breaks = 0;
  bool after_cr;

  void SkipSpace() {
    for (;;) {
      // Rows are padded with blanks: take runs of them eight at a time.
      const char* run = p;
      p = SkipBlanks(p, end);
      if (p != run) after_cr = false;
      if (p == end) break;
      char c = *p;
      if (c == '\n') {
        if (!after_cr) ++breaks;
        after_cr = false;
      } else if (c == '\r') {
        ++breaks;
        after_cr = true;
      } else if (c == '\t' || c == '\v' || c == '\f') {
        after_cr = false;
      } else {
        break;
      }
      ++p;
    }
    after_cr = false;
  }
  // A signed 32-bit number followed by white space.
  bool Int(int32_t* out) {
    SkipSpace();
    const char* start = p;
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int64_t v = 0;
    const char* digits = p;
    for (; p < end && *p >= '0' && *p <= '9' && p - digits < 11; ++p) v = v * 10 + (*p - '0');
    if (p == digits || p == end || !IsSpace(static_cast<unsigned char>(*p))) return false;
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX || p - start > 11) return false;
    *out = static_cast<int32_t>(v);
    return true;
  }
  bool Name(char* name) {
    SkipSpace();
    const char* start = p;
    for (; p < end && !IsSpace(static_cast<unsigned char>(*p)); ++p) {
      if (*p == '\0' || p - start >= kMaxName) return false;
    }
    if (p == start || p == end) return false;
    std::memcpy(name, start, static_cast<std::size_t>(p - start));
    name[p - start] = '\0';
    return true;
  }
  bool Score(float* out) {
    SkipSpace();
    std::size_t n = ScanPlainDecimal(p, end, out);
    if (n == 0 || !IsSpace(static_cast<unsigned char>(p[n]))) return false;
    p += n;
    return true;
  }
};

// A field of a row laid out as the program writes it: blanks, then the
// value, filling exactly `width` bytes (at most 9; the 8 bytes from `p` must
// be readable).  Returns where the value starts, found without a loop, since
// the number of blanks differs from row to row.
const char* Field(const char* p, int width) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  uint64_t other = word ^ 0x2020202020202020ull;
  if (std::endian::native != std::endian::little) other = __builtin_bswap64(other);
  if (width < 8) other &= (uint64_t{1} << (8 * width)) - 1;
  if (other == 0) return width == 9 && p[8] != ' ' ? p + 8 : nullptr;
  return p + std::countr_zero(other) / 8;
}

// "%6d" filling its field: [-]digits up to the field's end.
bool FixedInt(const char* p, int width, int32_t* out) {
  const char* end = p + width;
  p = Field(p, width);
  if (p == nullptr) return false;
  bool negative = *p == '-';
  if (negative && ++p == end) return false;
  int32_t v = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  *out = negative ? -v : v;
  return true;
}

// The row the program writes, when no value is wider than its field: 43
// bytes and a line break, every field in its columns.  Parsed in place, with
// the same values the general readers give: the blanks that follow belong to
// the next record's white space, which the next read skips.
bool FixedRow(const char* p, const char* end, node* r) {
  if (end - p < 45 || p[43] != '\n' || p[6] != ' ') return false;
  for (int i : {16, 17, 18, 25, 26, 27, 34, 35, 36}) {
    if (p[i] != ' ') return false;
  }
  // The score: [-]digits, a point and two decimals, within 2^24 cents.
  const char* score = Field(p + 37, 6);
  if (score == nullptr || p[40] != '.' || p[41] < '0' || p[41] > '9' || p[42] < '0' ||
      p[42] > '9') {
    return false;
  }
  const char* name = Field(p + 7, 9);
  if (name == nullptr) return false;
  for (const char* c = name; c < p + 16; ++c) {
    if (IsSpace(static_cast<unsigned char>(*c)) || *c == '\0') return false;
  }
  int32_t whole;
  if (!FixedInt(p, 6, &r->id) || !FixedInt(p + 19, 6, &r->sex) || !FixedInt(p + 28, 6, &r->age) ||
      !FixedInt(score, static_cast<int>(p + 40 - score), &whole)) {
    return false;
  }
  // "-0.50" reads as a negative score; FixedInt saw "-0".
  const bool negative = *score == '-';
  uint32_t cents = static_cast<uint32_t>(negative ? -whole : whole) * 100u +
                   static_cast<uint32_t>((p[41] - '0') * 10 + (p[42] - '0'));
  float value = static_cast<float>(cents) / 1e2f;
  r->score = negative ? -value : value;
  const std::size_t n = static_cast<std::size_t>(p + 16 - name);
  std::memcpy(r->name, name, n);
  r->name[n] = '\0';
  return true;
}

}  // namespace

bool ScanRecordLine(Input& in, node* r) {
  // A mark for a character without a GBK form is the general readers' to see.
  if (in.marks_unconvertible) return false;
  std::string_view bytes = in.Buffered();
  node got;
  got.next = nullptr;  // CopyPayload reads every field, this one too
  std::size_t taken;
  long breaks;
  // Leading blanks (the id's padding) are white space before the record.
  if (!in.after_cr && FixedRow(bytes.data(), bytes.data() + bytes.size(), &got)) {
    taken = 44;
    breaks = 1;
  } else {
    Scan s{bytes.data(), bytes.data() + bytes.size(), 0, in.after_cr};
    if (!s.Int(&got.id) || !s.Name(got.name) || !s.Int(&got.sex) || !s.Int(&got.age) ||
        !s.Score(&got.score)) {
      return false;
    }
    s.SkipSpace();
    // What follows the white space must be seen, or it may go on past the buffer.
    if (s.p == s.end) return false;
    taken = static_cast<std::size_t>(s.p - bytes.data());
    breaks = s.breaks;
  }
  in.Advance(taken);
  in.line_breaks += breaks;
  in.after_cr = false;
  CopyPayload(*r, got);
  return true;
}
