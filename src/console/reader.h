// Formatted reading of items from an Input, as "%d", "%s" and "%f" read them.
//
// Each reader skips white space first (blank, tab, line break, carriage
// return, vertical tab, form feed), then takes one item and leaves whatever
// follows it unread.  None of them ever takes a byte past the item, so a
// person at a terminal is never made to type ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/input.h"

enum class ReadResult {
  kOk,
  kNotNumber,   // the next item is not a number; bytes of it may be taken
  kOutOfRange,  // a whole number outside the signed 32-bit range; taken
  kEnd,         // only white space was left
};

enum class NameResult {
  kOk,
  kTooLong,  // the word has more than kMaxName bytes; taken whole
  kHasNul,   // the word holds a zero byte, which no name can carry; taken
  kNotGbk,   // the word holds a character typed that GBK cannot represent; taken
  kEnd,
};

inline constexpr int kMaxName = 19;

// White space as the C locale's isspace has it; `c` is a byte or -1.
inline bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Takes white space; counts line ends in in.line_breaks.
void SkipSpace(Input& in);

// Takes white space up to and including the first LF, counting line ends as
// SkipSpace does: what follows that LF, blanks included, is left for the
// next read, so that a row of the students file is met at its first byte.
void SkipSpaceThroughLine(Input& in);

// Takes everything up to and including the next line break.
void SkipLine(Input& in);

// An optionally signed decimal integer.
ReadResult ReadInt(Input& in, int32_t* out);

// A decimal or hexadecimal floating-point number, infinity or NaN, as strtof
// takes them, of any length: the value is strtof's to the last bit, while
// only a bounded part of the digits is kept.
ReadResult ReadFloat(Input& in, float* out);

// One word of at most kMaxName bytes, stored with its terminating zero.  On
// anything but kOk, `name` is left as it was.
NameResult ReadName(Input& in, char (&name)[kMaxName + 1]);
