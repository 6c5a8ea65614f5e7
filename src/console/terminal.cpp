#include "console/terminal.h"

#include <algorithm>
#include <cstring>

#include "os/charset_name.h"

namespace {

bool IsUtf8(std::string_view codeset) { return os::CharsetNamed(codeset) == os::Charset::kUtf8; }

// A GBK lead byte and a byte that may follow it.
bool IsPair(const char* p, std::size_t n) {
  auto lead = static_cast<unsigned char>(p[0]);
  auto trail = n > 1 ? static_cast<unsigned char>(p[1]) : 0;
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

bool IsUtf16(std::string_view codeset) {
  return os::CharsetNamed(codeset) == os::Charset::kUtf16Le;
}

// The bytes of the UTF-16LE character at `p`: 4 for a surrogate pair.
std::size_t Utf16Length(const unsigned char* p, std::size_t n) {
  if (n < 2) return n;
  unsigned unit = p[0] | p[1] << 8;
  return unit >= 0xD800 && unit < 0xDC00 && n >= 4 ? 4 : 2;
}

bool IsControl(unsigned char c) { return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F; }

// How many bytes the UTF-8 character at `p` takes, up to `n`; 1 for a byte
// that starts none.
std::size_t Utf8Length(const unsigned char* p, std::size_t n) {
  std::size_t len = p[0] >= 0xF0 && p[0] <= 0xF7   ? 4
                    : p[0] >= 0xE0 && p[0] <= 0xEF ? 3
                    : p[0] >= 0xC2 && p[0] <= 0xDF ? 2
                                                   : 1;
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= n || (p[i] & 0xC0) != 0x80) return 1;
  }
  return len;
}

}  // namespace

bool IsGbkCompatible(std::string_view codeset) {
  const os::Charset set = os::CharsetNamed(codeset);
  return set == os::Charset::kGbk || set == os::Charset::kGb18030;
}

bool IsConsoleOnly(std::string_view codeset) { return IsUtf16(codeset); }

TerminalPlan PlanFor(bool in_terminal, bool out_terminal, std::string_view codeset) {
  // A character set that cannot be told is taken as GBK, as the consoles the
  // program was made for use it.
  const bool other = !codeset.empty() && !IsGbkCompatible(codeset);
  return {in_terminal && other, out_terminal && other, out_terminal};
}

// ---- Input -----------------------------------------------------------------

bool TerminalInput::Open(const char* codeset) {
  utf8_ = IsUtf8(codeset);
  utf16_ = IsUtf16(codeset);
  return converter_.Open("GBK", codeset);
}

long TerminalInput::Read(void* self, char* buf, std::size_t n) {
  return static_cast<TerminalInput*>(self)->Fill(buf, n);
}

long TerminalInput::Fill(char* buf, std::size_t n) {
  for (;;) {
    std::size_t made = 0;
    bool incomplete = false;
    std::size_t at = 0;
    while (at < pending_ && made < n) {
      std::size_t used, out;
      auto r =
          converter_.Convert(raw_bytes_ + at, pending_ - at, &used, buf + made, n - made, &out);
      at += used;
      made += out;
      if (r == os::Converter::Result::kInvalid && made < n) {
        // One mark for the character (or the stray byte) GBK cannot hold.
        buf[made++] = static_cast<char>(kUnconvertible);
        const auto* p = reinterpret_cast<const unsigned char*>(raw_bytes_ + at);
        at += utf8_ ? Utf8Length(p, pending_ - at) : utf16_ ? Utf16Length(p, pending_ - at) : 1;
      } else if (r == os::Converter::Result::kIncomplete) {
        incomplete = true;
        break;
      } else if (r != os::Converter::Result::kDone) {
        break;
      }
    }
    std::memmove(raw_bytes_, raw_bytes_ + at, pending_ - at);
    pending_ -= at;
    if (made > 0) return static_cast<long>(made);
    if (ended_) {
      // A character cut off by the end of the input.
      if (pending_ > 0 && incomplete) {
        pending_ = 0;
        buf[0] = static_cast<char>(kUnconvertible);
        return 1;
      }
      return 0;
    }
    long got = raw_(raw_context_, raw_bytes_ + pending_, sizeof raw_bytes_ - pending_);
    if (got < 0) return got;
    if (got == 0) ended_ = true;
    pending_ += static_cast<std::size_t>(got);
  }
}

// ---- Output ----------------------------------------------------------------

bool TerminalOutput::Open(const char* codeset) {
  if (IsUtf8(codeset)) replacement_ = "\xEF\xBF\xBD";  // U+FFFD
  if (IsUtf16(codeset)) replacement_ = std::string_view("\xFD\xFF", 2);
  return converter_.Open(codeset, "GBK");
}

bool TerminalOutput::Write(void* self, const char* buf, std::size_t n) {
  auto* t = static_cast<TerminalOutput*>(self);
  // Control bytes never stand inside a GBK character, so they are replaced
  // before the conversion.
  char gbk[4096 + 1];
  bool ok = true;
  while (n > 0) {
    std::size_t len = 0;
    if (t->has_carry_) {
      gbk[len++] = t->carry_;
      t->has_carry_ = false;
    }
    std::size_t take = std::min(n, sizeof gbk - len);
    for (std::size_t i = 0; i < take; ++i) {
      auto c = static_cast<unsigned char>(buf[i]);
      gbk[len++] = IsControl(c) ? '?' : static_cast<char>(c);
    }
    buf += take;
    n -= take;
    ok = t->Put(gbk, len) && ok;
  }
  return ok;
}

bool TerminalOutput::Put(const char* gbk, std::size_t n) {
  if (!converter_.is_open()) return raw_(raw_context_, gbk, n);
  char out[4 * 4096 + 16];
  std::size_t at = 0;
  bool ok = true;
  while (at < n) {
    std::size_t used, made;
    auto r = converter_.Convert(gbk + at, n - at, &used, out, sizeof out, &made);
    at += used;
    if (made > 0) ok = raw_(raw_context_, out, made) && ok;
    if (r == os::Converter::Result::kInvalid) {
      // A pair that looks like a character takes two columns: two marks.
      std::size_t bad = IsPair(gbk + at, n - at) ? 2 : 1;
      for (std::size_t i = 0; i < bad; ++i) {
        ok = raw_(raw_context_, replacement_.data(), replacement_.size()) && ok;
      }
      at += bad;
    } else if (r == os::Converter::Result::kIncomplete) {
      // A lead byte at the end of this piece: its trail byte comes with the
      // next one.
      carry_ = gbk[at];
      has_carry_ = true;
      ++at;
    }
  }
  return ok;
}

bool CanShowChinese(const char* codeset) {
  os::Converter c;
  if (!c.Open(codeset, "GBK")) return false;
  const char probe[] = "\xD1\xA7\xBA\xC5";  // "student number" in GBK
  char out[64];
  std::size_t used, made;
  return c.Convert(probe, 4, &used, out, sizeof out, &made) == os::Converter::Result::kDone;
}
