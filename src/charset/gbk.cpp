#include "charset/gbk.h"

#include <cstring>

#include "charset/utf8.h"
#include "os/os.h"

namespace charset {
namespace {

// What is known of each character, 0 for not asked yet: the GBK code of
// each code point (lead byte high), and the code point of each GBK code.
// GBK's characters beyond ASCII have two bytes each: the euro sign that one
// system reads in the single byte 0x80 is none, as it is to another.
constexpr uint16_t kNone = 0xFFFF;
constexpr int kTrails = 0xFF - 0x40;  // 0x40 to 0xFE
uint16_t gbk_of[0x10000];
uint16_t code_of[std::size_t{0xFE - 0x81 + 1} * kTrails];

bool IsPrivateUse(uint32_t u) { return u >= 0xE000 && u <= 0xF8FF; }

bool IsLead(unsigned c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrail(unsigned c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Where the GBK character of the two bytes at `g` is kept; false when they
// are none.
bool Slot(const unsigned char* g, std::size_t* slot) {
  if (!IsLead(g[0]) || !IsTrail(g[1])) return false;
  *slot = std::size_t{g[0] - 0x81u} * kTrails + (g[1] - 0x40u);
  return true;
}

// The converters, opened once they are first needed; nullptr when the
// system cannot open one now.
os::Converter* Opened(os::Converter& c, const char* to, const char* from) {
  return c.is_open() || c.Open(to, from) ? &c : nullptr;
}
os::Converter* ToGbk() {
  static os::Converter c;
  return Opened(c, "GBK", "UTF-8");
}
os::Converter* FromGbk() {
  static os::Converter c;
  return Opened(c, "UTF-8", "GBK");
}

// One character through `c`: the length of its form in `out`, 0 when it
// has none.
std::size_t ConvertOne(os::Converter& c, const char* in, std::size_t n, char* out,
                       std::size_t cap) {
  std::size_t used, made;
  if (c.Convert(in, n, &used, out, cap, &made) != os::Converter::Result::kDone) return 0;
  return made;
}

// Asks the system about code point `u` (U+0080 to U+FFFF), or with `g` about
// the GBK character of its two bytes, and keeps the answer for the pair.
Answer Learn(uint32_t u, const unsigned char* g) {
  os::Converter* to_gbk = ToGbk();
  os::Converter* from_gbk = FromGbk();
  if (to_gbk == nullptr || from_gbk == nullptr) return Answer::kUnavailable;
  char utf8[4];
  char gbk[4];
  std::size_t utf8_len, gbk_len;
  if (g == nullptr) {
    utf8_len = static_cast<std::size_t>(EncodeUtf8(u, utf8));
    gbk_len = ConvertOne(*to_gbk, utf8, utf8_len, gbk, sizeof gbk);
  } else {
    std::memcpy(gbk, g, 2);
    gbk_len = 2;
    utf8_len = ConvertOne(*from_gbk, gbk, gbk_len, utf8, sizeof utf8);
  }
  const auto* gbk_bytes = reinterpret_cast<const unsigned char*>(gbk);
  const auto* utf8_bytes = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t slot = 0;
  if (gbk_len == 2 && utf8_len >= 2 && utf8_len <= 3 && Slot(gbk_bytes, &slot) &&
      Utf8Sequence(utf8_bytes, utf8_len) == static_cast<int>(utf8_len)) {
    // And back the other way, to where it came from.
    char back[4];
    const std::size_t back_len = g == nullptr
                                     ? ConvertOne(*from_gbk, gbk, gbk_len, back, sizeof back)
                                     : ConvertOne(*to_gbk, utf8, utf8_len, back, sizeof back);
    const uint32_t code = DecodeUtf8(utf8_bytes, static_cast<int>(utf8_len));
    const bool same = g == nullptr ? back_len == utf8_len && std::memcmp(back, utf8, utf8_len) == 0
                                   : back_len == gbk_len && std::memcmp(back, gbk, gbk_len) == 0;
    if (same && !IsPrivateUse(code)) {
      gbk_of[code] = static_cast<uint16_t>(gbk_bytes[0] << 8 | gbk_bytes[1]);
      code_of[slot] = static_cast<uint16_t>(code);
      return Answer::kFound;
    }
  }
  if (g == nullptr) {
    gbk_of[u] = kNone;
  } else if (Slot(g, &slot)) {
    code_of[slot] = kNone;
  }
  return Answer::kNone;
}

}  // namespace

int GbkLength(const unsigned char* p, std::size_t n) {
  if (p[0] < 0x80) return 1;
  if (!IsLead(p[0])) return -1;
  if (n < 2) return 0;
  return IsTrail(p[1]) ? 2 : -1;
}

Answer GbkOf(uint32_t u, unsigned char out[2]) {
  if (u > 0xFFFF) return Answer::kNone;  // GBK has no character beyond the BMP
  if (gbk_of[u] == 0) {
    const Answer a = Learn(u, nullptr);
    if (a != Answer::kFound) return a;
  }
  const uint16_t g = gbk_of[u];
  if (g == kNone) return Answer::kNone;
  out[0] = static_cast<unsigned char>(g >> 8);
  out[1] = static_cast<unsigned char>(g);
  return Answer::kFound;
}

void ConvertKnown(char* buf, std::size_t* rp, std::size_t* wp, std::size_t have) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(buf);
  std::size_t r = *rp;
  std::size_t w = *wp;
  for (;;) {
    const std::size_t ascii = SkipAscii(buf, r, have) - r;
    if (r != w) std::memmove(buf + w, buf + r, ascii);
    r += ascii;
    w += ascii;
    // Characters of three bytes (every Chinese one) whose GBK form is known,
    // one after another as in a name.
    const std::size_t start = r;
    while (have - r >= 3 && (bytes[r] & 0xF0) == 0xE0 && (bytes[r + 1] & 0xC0) == 0x80 &&
           (bytes[r + 2] & 0xC0) == 0x80) {
      const uint32_t u =
          (bytes[r] & 0x0Fu) << 12 | (bytes[r + 1] & 0x3Fu) << 6 | (bytes[r + 2] & 0x3Fu);
      const uint16_t g = gbk_of[u];
      // Below U+0800 the three bytes are no character (an overlong form).
      if (u < 0x800 || g == 0 || g == kNone) break;
      buf[w] = static_cast<char>(g >> 8);
      buf[w + 1] = static_cast<char>(g);
      r += 3;
      w += 2;
    }
    if (r == start) break;
  }
  *rp = r;
  *wp = w;
}

Answer CodeOf(const unsigned char* g, uint32_t* u) {
  std::size_t slot;
  if (!Slot(g, &slot)) return Answer::kNone;
  if (code_of[slot] == 0) {
    const Answer a = Learn(0, g);
    if (a != Answer::kFound) return a;
  }
  if (code_of[slot] == kNone) return Answer::kNone;
  *u = code_of[slot];
  return Answer::kFound;
}

Answer Utf8Of(std::string_view gbk, char* out, std::size_t* made) {
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t n = gbk.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      out[w++] = static_cast<char>(p[i++]);
      continue;
    }
    uint32_t code;
    if (n - i < 2) return Answer::kNone;
    const Answer a = CodeOf(p + i, &code);
    if (a != Answer::kFound) return a;
    w += static_cast<std::size_t>(EncodeUtf8(code, out + w));
    i += 2;
  }
  *made = w;
  return Answer::kFound;
}

}  // namespace charset
