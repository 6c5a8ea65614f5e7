/*
 * Tells from its bytes which encoding a students text is in, gives its content in GBK, and turns
 * GBK back into UTF-8. Reading first settles the kind by byte order mark or by a scan of the whole
 * text, then converts one character at a time. Both directions accept a character only if it
 * survives the round trip, but reading marks a failure with the byte FF and goes on, while ToUtf8
 * gives up the whole text.
 */
#include "model/encodings.h"

#include <cstdint>
#include <vector>

#include "os/os.h"

namespace {

// How many bytes of `s` from `i` form a UTF-8 character: its length when
// whole and valid; else minus the bytes of its longest valid beginning (at
// least one).
int Sequence(const std::string& s, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  struct Kind {
    unsigned char from, to;
    int len;
    unsigned char second_from, second_to;
  };
  // The narrower second-byte ranges shut out overlong forms (after E0, F0), surrogates (after ED)
  // and anything above U+10FFFF (after F4).
  static const Kind kKinds[] = {
      {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
      {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
      {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
  };
  for (const Kind& k : kKinds) {
    if (lead < k.from || lead > k.to) continue;
    int ok = 1;
    for (int j = 1; j < k.len; ++j) {
      // A character cut off by the end counts as one bad piece: E4 B8 at the end gives -2, so the
      // caller skips both bytes together.
      if (i + j >= s.size()) return -ok;
      const unsigned char c = static_cast<unsigned char>(s[i + j]);
      const bool fits = j == 1 ? c >= k.second_from && c <= k.second_to : c >= 0x80 && c <= 0xBF;
      if (!fits) return -ok;
      ++ok;
    }
    return k.len;
  }
  return -1;
}

// One character from UTF-8 to GBK (`to_gbk`) or back.
std::optional<std::string> Through(bool to_gbk, const std::string& in) {
  // Each direction keeps its converter across calls; one that failed to open is tried again at the
  // next call.
  static os::Converter to, from;
  os::Converter& c = to_gbk ? to : from;
  if (!c.is_open() && !c.Open(to_gbk ? "GBK" : "UTF-8", to_gbk ? "UTF-8" : "GBK")) {
    return std::nullopt;
  }
  char out[16];
  std::size_t used, made;
  if (c.Convert(in.data(), in.size(), &used, out, sizeof out, &made) !=
      os::Converter::Result::kDone) {
    return std::nullopt;
  }
  return std::string(out, made);
}

// Right for two or three bytes only, so SamePair checks the length first. E4 B8 AD gives 4 << 12 |
// 38 << 6 | 2D (hex), which is U+4E2D.
uint32_t CodePoint(const std::string& utf8) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]) & 0x3Fu; };
  if (utf8.size() == 2) return (static_cast<unsigned char>(utf8[0]) & 0x1Fu) << 6 | b(1);
  return (static_cast<unsigned char>(utf8[0]) & 0x0Fu) << 12 | b(1) << 6 | b(2);
}

// A GBK character and a UTF-8 one that the system converts into each other
// both ways, and not in the private-use area.
bool SamePair(const std::string& gbk, const std::string& utf8) {
  if (gbk.size() != 2 || static_cast<unsigned char>(gbk[0]) < 0x80) return false;
  if (utf8.size() < 2 || utf8.size() > 3) return false;
  const uint32_t u = CodePoint(utf8);
  if (u >= 0xE000 && u <= 0xF8FF) return false;
  return Through(true, utf8) == gbk && Through(false, gbk) == utf8;
}

}  // namespace

ModelText ReadStudentsText(const std::string& file) {
  ModelText t;
  if (file.rfind("\xFF\xFE", 0) == 0 || file.rfind("\xFE\xFF", 0) == 0) {
    t.kind = file[0] == '\xFF' ? ModelText::kUtf16Le : ModelText::kUtf16Be;
    return t;
  }
  if (file.rfind("\xEF\xBB\xBF", 0) == 0) {
    t.kind = ModelText::kUtf8WithBom;
    t.bom = 3;
  } else {
    bool valid = true, long_character = false;
    for (std::size_t i = 0; i < file.size() && valid;) {
      if (static_cast<unsigned char>(file[i]) < 0x80) {
        ++i;
        continue;
      }
      const int len = Sequence(file, i);
      valid = len > 0;
      // Two-byte sequences alone prove nothing, as such bytes can also be GBK pairs; without a
      // longer character the text is kept as GBK.
      long_character = long_character || len >= 3;
      i += static_cast<std::size_t>(len > 0 ? len : 1);
    }
    if (!valid || !long_character) {
      t.gbk = file;
      return t;
    }
    t.kind = ModelText::kUtf8;
  }
  for (std::size_t i = t.bom; i < file.size();) {
    if (static_cast<unsigned char>(file[i]) < 0x80) {
      t.gbk += file[i++];
      continue;
    }
    const int len = Sequence(file, i);
    // Reached only after a byte order mark: without one, an invalid sequence has already made the
    // text GBK.
    if (len < 0) {
      if (t.first_not_utf8_line == 0) {
        t.first_not_utf8_line = 1;
        for (std::size_t j = 0; j < t.gbk.size(); ++j) {
          t.first_not_utf8_line +=
              t.gbk[j] == '\r' || (t.gbk[j] == '\n' && (j == 0 || t.gbk[j - 1] != '\r'));
        }
      }
      t.gbk += '\xFF';
      i += static_cast<std::size_t>(-len);
      continue;
    }
    const std::string ch = file.substr(i, static_cast<std::size_t>(len));
    const std::optional<std::string> gbk = Through(true, ch);
    // Valid UTF-8 with no GBK partner also becomes FF, but leaves first_not_utf8_line alone.
    t.gbk += gbk && SamePair(*gbk, ch) ? *gbk : std::string("\xFF");
    i += static_cast<std::size_t>(len);
  }
  return t;
}

std::optional<std::string> ToUtf8(const std::string& gbk) {
  std::string out;
  for (std::size_t i = 0; i < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      out += gbk[i++];
      continue;
    }
    // A lead byte at the very end yields one byte here, which SamePair refuses.
    const std::string ch = gbk.substr(i, 2);
    const std::optional<std::string> utf8 = Through(false, ch);
    if (!utf8 || !SamePair(ch, *utf8)) return std::nullopt;
    out += *utf8;
    i += ch.size();
  }
  return out;
}
