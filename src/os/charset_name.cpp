#include "os/charset_name.h"

#include <cstddef>

namespace os {
namespace {

// Whether `name` without case, dashes and underscores is `plain` (upper
// case), compared as it is walked, so that a name of any length is safe.
bool Spells(std::string_view name, std::string_view plain) {
  std::size_t at = 0;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (at == plain.size() || plain[at] != upper) return false;
    ++at;
  }
  return at == plain.size();
}

}  // namespace

Charset CharsetNamed(std::string_view name) {
  struct Known {
    std::string_view plain;
    Charset set;
  };
  static constexpr Known kKnown[] = {
      {"GBK", Charset::kGbk},         {"GB2312", Charset::kGbk},
      {"EUCCN", Charset::kGbk},       {"CP936", Charset::kGbk},
      {"MS936", Charset::kGbk},       {"WINDOWS936", Charset::kGbk},
      {"GB18030", Charset::kGb18030}, {"UTF8", Charset::kUtf8},
      {"UTF16LE", Charset::kUtf16Le}, {"ASCII", Charset::kAscii},
      {"USASCII", Charset::kAscii},   {"ANSIX3.41968", Charset::kAscii},
  };
  for (const Known& k : kKnown) {
    if (Spells(name, k.plain)) return k.set;
  }
  return Charset::kOther;
}

}  // namespace os
