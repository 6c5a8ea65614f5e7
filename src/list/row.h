// The record row: one line of text for one record, shared by the screen, the
// students file and the export file.  It is exactly what
//   printf("%6d %9s   %6d   %6d   %6.2f\n", id, name, sex % 2, age, (double)score)
// writes, built without printf because a million rows are written at a time.
#pragma once

#include <cstddef>

#include "list/node.h"

// Longest possible row, line break included (the widest float needs 43 bytes).
inline constexpr std::size_t kMaxRow = 128;

// The row's columns where no value is wider than its field, as the format
// lays them out: each field from its first byte to the one after its last,
// values right-aligned in them, then the line break.  A value wider than its
// field pushes what follows it right by as much.  The writer below lays rows
// out in these columns, and the students file's row reader reads them so.
struct RowField {
  std::size_t begin;
  std::size_t end;
};
inline constexpr RowField kIdField{0, 6};
inline constexpr RowField kNameField{7, 16};
inline constexpr RowField kSexField{19, 25};
inline constexpr RowField kAgeField{28, 34};
inline constexpr RowField kScoreField{37, 43};
// The row so laid out, its line break (at kScoreField.end) included.
inline constexpr std::size_t kRowBytes = kScoreField.end + 1;

// Writes the row of `r` to `out` (at least kMaxRow bytes; not zero-terminated)
// and returns its length.
std::size_t FormatRow(const node& r, char* out);

// Writes `score` as "%6.2f" writes it widened to double; returns the length.
std::size_t FormatScore(float score, char* out);
