// GBK, the program's own character set: its texts, the names it stores,
// compares and writes.  The one rule of what is a GBK character, for files
// and typed input alike, and the one cache of what the system answered.
//
// GBK's characters beyond ASCII have two bytes each, a lead byte 0x81-0xFE
// and a trail byte 0x40-0xFE but 0x7F.  The system converts (os::Converter);
// a character counts as GBK only when it converts both ways to itself and
// is no private-use code point: one system maps GBK's user-defined areas
// there while another refuses them, and one stands in a look-alike for a
// character it lacks.  So every system answers alike.  Each answer is kept,
// so that a file of a million names asks the system once for each character
// that occurs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace charset {

// What a conversion puts in place of a character that GBK cannot represent
// (or a byte that is no character): 0xFF, which no GBK text holds.
inline constexpr unsigned char kUnconvertible = 0xFF;

// The bytes of the GBK character at `p` (n > 0): 1 for ASCII, 2 for a lead
// byte and a byte that may follow it; 0 when the text ends after a lead
// byte; -1 for a byte that starts none.
int GbkLength(const unsigned char* p, std::size_t n);

enum class Answer {
  kFound,
  kNone,         // no such character
  kUnavailable,  // the system could not convert (no memory for its converter)
};

// The two GBK bytes of code point `u` (from U+0080), in out[0] and out[1].
Answer GbkOf(uint32_t u, unsigned char out[2]);

// The code point of the GBK character of the two bytes at `g`.
Answer CodeOf(const unsigned char* g, uint32_t* u);

// Converts the UTF-8 at [*r, have) of `buf` to GBK, in place from *w on (*w
// never past *r: no character is longer in GBK), for as long as it meets
// ASCII and characters whose GBK form is known already; stops, with *r and
// *w where it got, at anything else, for the caller to see to.
void ConvertKnown(char* buf, std::size_t* r, std::size_t* w, std::size_t have);

// The UTF-8 of GBK text `gbk` in `out`, which has room for 3 bytes for each
// byte of `gbk`; *made is its length.  kNone when `gbk` holds bytes that are
// no GBK character.
Answer Utf8Of(std::string_view gbk, char* out, std::size_t* made);

}  // namespace charset
