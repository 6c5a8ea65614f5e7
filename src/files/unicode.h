// GBK characters beside their Unicode code points, for students files that
// editors saved in UTF-8.
//
// The system converts (os::Converter); its answer for each character is kept,
// so that a file of a million names asks it once for each character that
// occurs.  A character counts as GBK only when it converts both ways to
// itself and is no private-use code point: one system maps GBK's
// user-defined areas there while another refuses them, and one stands in a
// look-alike for a character it lacks.  So every system answers alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace unicode {

enum class Answer {
  kFound,
  kNone,         // no such character
  kUnavailable,  // the system could not convert (no memory for its converter)
};

// How the UTF-8 at `p` (n > 0 bytes, p[0] not ASCII) begins: the length of
// the valid character there (2 to 4); 0 when the bytes end inside one;
// minus the length of the part that is no character.
int Utf8Sequence(const unsigned char* p, std::size_t n);

// The code point of the valid character of `len` bytes at `p`.
uint32_t DecodeUtf8(const unsigned char* p, int len);

// The two GBK bytes of code point `u` (from U+0080), in out[0] and out[1].
Answer GbkOf(uint32_t u, unsigned char out[2]);

// Converts the UTF-8 at [*r, have) of `buf` to GBK, in place from *w on (*w
// never past *r: no character is longer in GBK), for as long as it meets
// ASCII and characters whose GBK form is known already; stops,
// with *r and *w where it got, at anything else, for the caller to see to.
void ConvertKnown(char* buf, std::size_t* r, std::size_t* w, std::size_t have);

// The UTF-8 of GBK text `gbk` in `out`, which has room for 3 bytes for each
// byte of `gbk`; *made is its length.  kNone when `gbk` holds bytes that are
// no GBK character.
Answer Utf8Of(std::string_view gbk, char* out, std::size_t* made);

}  // namespace unicode
