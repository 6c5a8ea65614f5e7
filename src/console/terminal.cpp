#include "console/terminal.h"

#include <algorithm>
#include <cstring>

#include "os/charset_name.h"
#include "os/os.h"

namespace {

bool IsUtf16(std::string_view codeset) {
  return os::CharsetNamed(codeset) == os::Charset::kUtf16Le;
}

bool IsControl(unsigned char c) { return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F; }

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

long TerminalInput::Read(void* self, char* buf, std::size_t n) {
  return static_cast<TerminalInput*>(self)->Fill(buf, n);
}

long TerminalInput::Fill(char* buf, std::size_t n) {
  for (;;) {
    std::size_t used = 0;
    std::size_t made = 0;
    to_gbk_.Convert(raw_bytes_, pending_, &used, buf, n, &made, ended_);
    std::memmove(raw_bytes_, raw_bytes_ + used, pending_ - used);
    pending_ -= used;
    if (made > 0) return static_cast<long>(made);
    if (ended_) {
      pending_ = 0;
      return 0;
    }
    long got = raw_(raw_context_, raw_bytes_ + pending_, sizeof raw_bytes_ - pending_);
    if (got < 0) return got;
    if (got == 0) ended_ = true;
    pending_ += static_cast<std::size_t>(got);
  }
}

// ---- Output ----------------------------------------------------------------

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
  if (!converting_) return raw_(raw_context_, gbk, n);
  char out[4 * 4096 + 16];
  std::size_t at = 0;
  bool ok = true;
  while (at < n) {
    std::size_t used;
    std::size_t made;
    from_gbk_.Convert(gbk + at, n - at, &used, out, sizeof out, &made, false);
    at += used;
    if (made > 0) ok = raw_(raw_context_, out, made) && ok;
    if (used == 0) {
      // A lead byte at the end of this piece: its trail byte comes with the
      // next one.
      carry_ = gbk[at];
      has_carry_ = true;
      ++at;
    }
  }
  return ok;
}
