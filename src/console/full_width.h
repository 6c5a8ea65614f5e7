// The full-width forms a Chinese input method gives, as the readers of typed
// input take them (Input::full_width_forms).
//
// With such a method on, the digits come as ０-９, the signs as ＋ and －, the
// point as ． and the blank as the ideographic space 　: in GBK, which the
// readers see after the terminal's conversion, A3B0-A3B9, A3AB, A3AD, A3AE
// and A1A1.  A reader of a number takes each as its ASCII form, and every
// reader takes the ideographic space as white space.  Those bytes count only
// where a character starts: a reader starts at one (what came before it
// ended in white space or in a whole character), and it steps over every
// other two-byte character whole, so that a trail byte is never taken for a
// lead byte.
#pragma once

#include <cstddef>

#include "console/input.h"

namespace full_width {

inline bool IsLead(int c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsTrail(int c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// The two GBK bytes `lead`, `trail` are the ideographic space.
inline bool IsSpace(int lead, int trail) { return lead == 0xA1 && trail == 0xA1; }

// The character of a number whose full-width form is `lead`, `trail`
// ('0'-'9', '+', '-', '.'), or 0 for any other pair.
inline int NumberChar(int lead, int trail) {
  if (lead != 0xA3) return 0;
  if (trail >= 0xB0 && trail <= 0xB9) return '0' + (trail - 0xB0);
  if (trail == 0xAB) return '+';
  if (trail == 0xAD) return '-';
  if (trail == 0xAE) return '.';
  return 0;
}

// The characters of a typed Input as a reader of numbers takes them, through
// the Peek and Advance that Input has for a file's bytes: a full-width form
// as its ASCII character, the ideographic space as a blank, any other
// character of two bytes as its lead byte, which is part of no number.
// Positions count characters, not bytes.
class Chars {
 public:
  explicit Chars(Input& in) : in_(in) {}

  int Peek(std::size_t ahead = 0) {
    if (!WalkTo(ahead)) return -1;
    const int c = in_.Peek(bytes_);
    if (!IsLead(c)) return c;
    const int trail = in_.Peek(bytes_ + 1);
    if (!IsTrail(trail)) return c;
    if (IsSpace(c, trail)) return ' ';
    const int ascii = NumberChar(c, trail);
    return ascii != 0 ? ascii : c;
  }
  // Takes `n` characters that Peek has shown.
  void Advance(std::size_t n = 1) {
    WalkTo(n);
    in_.Advance(bytes_);
    chars_ = bytes_ = 0;
  }

 private:
  // Finds where the character `ahead` places on starts, going on from the
  // last one found when that is not past it (the readers look further and
  // further ahead); false when the input ends first.
  bool WalkTo(std::size_t ahead) {
    if (ahead < chars_) chars_ = bytes_ = 0;
    for (; chars_ < ahead; ++chars_) {
      const int c = in_.Peek(bytes_);
      if (c < 0) return false;
      bytes_ += IsLead(c) && IsTrail(in_.Peek(bytes_ + 1)) ? 2 : 1;
    }
    return true;
  }

  Input& in_;
  std::size_t chars_ = 0;  // a character found, this many on from the current one,
  std::size_t bytes_ = 0;  // starts this many bytes on
};

}  // namespace full_width
