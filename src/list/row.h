// The record row: one line of text for one record, shared by the screen, the
// students file and the export file.  It is exactly what
//   printf("%6d %9s   %6d   %6d   %6.2f\n", id, name, sex % 2, age, (double)score)
// writes, built without printf because a million rows are written at a time.
#pragma once

#include <cstddef>

#include "list/node.h"

// Longest possible row, line break included (the widest float needs 43 bytes).
inline constexpr std::size_t kMaxRow = 128;

// Writes the row of `r` to `out` (at least kMaxRow bytes; not zero-terminated)
// and returns its length.
std::size_t FormatRow(const node& r, char* out);

// Writes `score` as "%6.2f" writes it widened to double; returns the length.
std::size_t FormatScore(float score, char* out);

// Writes `n` as "%lld" writes it (at most 20 bytes); returns the length.
std::size_t FormatCount(long long n, char* out);
