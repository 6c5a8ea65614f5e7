// Text between GBK and another character set (a terminal's, the system's
// paths'), by the one GBK rule (gbk.h): through UTF-8, to and from which the
// system converts the other set; nothing is asked of the system for UTF-8
// itself.
#pragma once

#include <cstddef>
#include <string_view>

#include "os/os.h"

namespace charset {

// Makes text of another character set GBK, a piece at a time.
class ToGbk {
 public:
  // False when the system cannot convert from `codeset`.
  bool Open(const char* codeset);
  // Converts what it can of the `n` bytes at `in` into `out` (room for at
  // least 4 bytes), saying in *used and *made how far it got: a character
  // that GBK cannot hold, and bytes that are no character, each become one
  // kUnconvertible (gbk.h).  A character cut off at the end of `in` waits for
  // the next piece, unless `at_end` says there is none: then it is one more
  // mark.
  void Convert(const char* in, std::size_t n, std::size_t* used, char* out, std::size_t cap,
               std::size_t* made, bool at_end);

 private:
  os::Converter system_;  // to UTF-8; not open for UTF-8
  bool utf8_ = false;
  bool utf16_ = false;
};

// Makes GBK text that of another character set, a piece at a time.
class FromGbk {
 public:
  // False when the system cannot convert to `codeset`.
  bool Open(const char* codeset);
  // Converts what it can of the `n` GBK bytes at `in` into `out` (room for
  // at least 16 bytes): a byte that is no GBK character, or a pair that has
  // no form in the other set, comes out as that set's replacement character
  // (one for each byte, so that the columns stay).  A lead byte at the end
  // of `in` waits for its trail byte, unless `at_end`.
  void Convert(const char* in, std::size_t n, std::size_t* used, char* out, std::size_t cap,
               std::size_t* made, bool at_end);

 private:
  // One character's UTF-8 (`n` bytes at `utf8`) in the other set, at `out`:
  // its bytes, 0 when it has no form there.
  std::size_t Encode(const char* utf8, std::size_t n, char* out, std::size_t cap);

  os::Converter system_;  // from UTF-8; not open for UTF-8
  bool utf8_ = false;
  std::string_view replacement_ = "?";
};

// Whether the program's Chinese has a form in `codeset`.
bool CanShowChinese(const char* codeset);

// `path`, in the system's bytes (os::PathCharset), as GBK text for naming a
// file to a person, each character that GBK cannot hold shown as '?'.
// False when it does not fit `cap` bytes.
bool PathAsGbk(const char* path, char* out, std::size_t cap);

}  // namespace charset
