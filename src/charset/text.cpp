#include "charset/text.h"

#include <cstring>

#include "charset/gbk.h"
#include "charset/utf8.h"
#include "os/charset_name.h"

namespace charset {
namespace {

bool Named(const char* codeset, os::Charset set) { return os::CharsetNamed(codeset) == set; }

// One character of UTF-8 at `p` (n > 0) as GBK in `out`: its bytes (1 or 2,
// or 1 for a mark); how many it took in *took, 0 when it is cut off.
std::size_t Utf8ToGbk(const unsigned char* p, std::size_t n, char* out, std::size_t* took) {
  if (p[0] < 0x80) {
    out[0] = static_cast<char>(p[0]);
    *took = 1;
    return 1;
  }
  const int len = Utf8Sequence(p, n);
  if (len == 0) {
    *took = 0;
    return 0;
  }
  unsigned char g[2];
  if (len < 0 || GbkOf(DecodeUtf8(p, len), g) != Answer::kFound) {
    // One mark for the character, or for the part that is none.
    *took = static_cast<std::size_t>(len < 0 ? -len : len);
    out[0] = static_cast<char>(kUnconvertible);
    return 1;
  }
  *took = static_cast<std::size_t>(len);
  out[0] = static_cast<char>(g[0]);
  out[1] = static_cast<char>(g[1]);
  return 2;
}

}  // namespace

bool ToGbk::Open(const char* codeset) {
  utf8_ = Named(codeset, os::Charset::kUtf8);
  utf16_ = Named(codeset, os::Charset::kUtf16Le);
  return utf8_ || system_.Open("UTF-8", codeset);
}

void ToGbk::Convert(const char* in, std::size_t n, std::size_t* used, char* out, std::size_t cap,
                    std::size_t* made, bool at_end) {
  std::size_t at = 0;
  std::size_t w = 0;
  while (at < n && cap - w >= 4) {
    char utf8[4];
    std::size_t have;
    std::size_t took;
    if (utf8_) {
      have = n - at;
      w += Utf8ToGbk(reinterpret_cast<const unsigned char*>(in + at), have, out + w, &took);
    } else {
      // The system's form of the next characters, no more than four bytes.
      using Result = os::Converter::Result;
      const Result r = system_.Convert(in + at, n - at, &took, utf8, sizeof utf8, &have);
      if (have == 0 && r == Result::kInvalid) {
        out[w++] = static_cast<char>(kUnconvertible);
        at += utf16_ ? 2 : 1;
        continue;
      }
      if (have == 0 && r == Result::kIncomplete) took = 0;
      // What the system made is whole UTF-8 characters.
      for (std::size_t i = 0; i < have;) {
        std::size_t one;
        w += Utf8ToGbk(reinterpret_cast<const unsigned char*>(utf8 + i), have - i, out + w, &one);
        i += one;
      }
    }
    if (took == 0) {
      // A character cut off by the end of this piece.
      if (!at_end) break;
      out[w++] = static_cast<char>(kUnconvertible);
      at = n;
      break;
    }
    at += took;
  }
  if (at > n) at = n;
  *used = at;
  *made = w;
}

bool FromGbk::Open(const char* codeset) {
  utf8_ = Named(codeset, os::Charset::kUtf8);
  if (utf8_) replacement_ = "\xEF\xBF\xBD";  // U+FFFD
  if (Named(codeset, os::Charset::kUtf16Le)) replacement_ = std::string_view("\xFD\xFF", 2);
  return utf8_ || system_.Open(codeset, "UTF-8");
}

std::size_t FromGbk::Encode(const char* utf8, std::size_t n, char* out, std::size_t cap) {
  if (utf8_) {
    std::memcpy(out, utf8, n);
    return n;
  }
  std::size_t used;
  std::size_t made;
  const os::Converter::Result r = system_.Convert(utf8, n, &used, out, cap, &made);
  return r == os::Converter::Result::kDone ? made : 0;
}

void FromGbk::Convert(const char* in, std::size_t n, std::size_t* used, char* out, std::size_t cap,
                      std::size_t* made, bool at_end) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  std::size_t at = 0;
  std::size_t w = 0;
  while (at < n && cap - w >= 2 * 4 + 8) {
    int len = GbkLength(p + at, n - at);
    if (len == 0 && !at_end) break;
    char utf8[4];
    std::size_t utf8_len = 0;
    uint32_t code = 0;
    if (len == 1) {
      utf8[0] = in[at];
      utf8_len = 1;
    } else if (len == 2 && CodeOf(p + at, &code) == Answer::kFound) {
      utf8_len = static_cast<std::size_t>(EncodeUtf8(code, utf8));
    }
    const std::size_t bytes = len == 2 ? 2 : 1;
    const std::size_t encoded = utf8_len > 0 ? Encode(utf8, utf8_len, out + w, cap - w) : 0;
    if (encoded > 0) {
      w += encoded;
    } else {
      // A pair that looks like a character takes two columns: two marks.
      for (std::size_t i = 0; i < bytes; ++i) {
        std::memcpy(out + w, replacement_.data(), replacement_.size());
        w += replacement_.size();
      }
    }
    at += bytes;
  }
  *used = at;
  *made = w;
}

bool CanShowChinese(const char* codeset) {
  if (Named(codeset, os::Charset::kUtf8)) return true;
  // Every character of "student number" has a form there.
  const char probe[] = "\xD1\xA7\xBA\xC5";
  char utf8[16];
  std::size_t utf8_len;
  os::Converter to;
  if (Utf8Of(std::string_view(probe, 4), utf8, &utf8_len) != Answer::kFound ||
      !to.Open(codeset, "UTF-8")) {
    return false;
  }
  char out[64];
  std::size_t used;
  std::size_t made;
  return to.Convert(utf8, utf8_len, &used, out, sizeof out, &made) == os::Converter::Result::kDone;
}

bool PathAsGbk(const char* path, char* out, std::size_t cap) {
  const std::size_t n = std::strlen(path);
  ToGbk to_gbk;
  // Without a converter the bytes are shown as they are.
  if (!to_gbk.Open(os::PathCharset())) {
    if (n + 1 > cap) return false;
    std::memcpy(out, path, n + 1);
    return true;
  }
  std::size_t at = 0;
  std::size_t w = 0;
  while (at < n) {
    if (cap - w < 5) return false;
    std::size_t used;
    std::size_t made;
    to_gbk.Convert(path + at, n - at, &used, out + w, cap - 1 - w, &made, true);
    for (std::size_t i = w; i < w + made; ++i) {
      if (static_cast<unsigned char>(out[i]) == kUnconvertible) out[i] = '?';
    }
    at += used;
    w += made;
    if (used == 0 && made == 0) return false;
  }
  out[w] = '\0';
  return true;
}

}  // namespace charset
