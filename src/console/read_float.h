// The plain decimals ReadFloat (reader.h) reads without strtof, for readers
// that have a number's bytes at hand rather than an Input.
#pragma once

#include <cstddef>

// A plain decimal ("85.50", "-3", "7.") at the start of [p, end), as
// ReadFloat reads it: its length, with its value in *out; 0 when it is no
// plain decimal or the byte after it is not in the range (ReadFloat then
// decides, through strtof).
std::size_t ScanPlainDecimal(const char* p, const char* end, float* out);
