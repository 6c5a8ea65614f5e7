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

}  // namespace

bool ScanRecordLine(Input& in, node* r) {
  std::string_view bytes = in.Buffered();
  if (in.marks_unconvertible) return false;
  Scan s{bytes.data(), bytes.data() + bytes.size(), 0, in.after_cr};
  node got;
  if (!s.Int(&got.id) || !s.Name(got.name) || !s.Int(&got.sex) || !s.Int(&got.age) ||
      !s.Score(&got.score)) {
    return false;
  }
  s.SkipSpace();
  // What follows the white space must be seen, or it may go on past the buffer.
  if (s.p == s.end) return false;
  in.Advance(static_cast<std::size_t>(s.p - bytes.data()));
  in.line_breaks += s.breaks;
  in.after_cr = false;
  std::memcpy(r->name, got.name, sizeof got.name);
  r->id = got.id;
  r->sex = got.sex;
  r->age = got.age;
  r->score = got.score;
  return true;
}
