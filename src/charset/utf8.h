// UTF-8, as editors save files and terminals carry text: the one reading of
// it in the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace charset {

// How the UTF-8 at `p` (n > 0 bytes, p[0] not ASCII) begins: the length of
// the valid character there (2 to 4); 0 when the bytes end inside one; minus
// the length of the part that is no character.  Overlong forms, surrogates
// and code points past U+10FFFF are no characters.
int Utf8Sequence(const unsigned char* p, std::size_t n);

// The code point of the valid character of `len` bytes at `p`.
uint32_t DecodeUtf8(const unsigned char* p, int len);

// The UTF-8 of code point `u` (at most U+10FFFF, no surrogate) in `out`:
// its length, 1 to 4.
int EncodeUtf8(uint32_t u, char* out);

// Where the character that byte `i` of UTF-8 text `p` belongs to begins.
std::size_t Utf8CharacterStart(const char* p, std::size_t i);

// The first byte from `i` on, up to `n`, that is not ASCII.
std::size_t SkipAscii(const char* p, std::size_t i, std::size_t n);

}  // namespace charset
