// The cells of a CSV file, read one at a time straight from an Input of
// GBK text, without copying a cell anywhere but where its value goes.
//
// Each reader starts at a cell's first byte and stops at its end: the
// separator, the line end or the end of the input, which it leaves for
// NextField.  A quote opens a quoted part where the cell's text begins;
// inside it separators and line breaks are text and a doubled quote is one
// quote.  After the closing quote the cell goes on unquoted to its end, as
// spreadsheets read a stray text there.  GBK characters are taken whole,
// so that a separator beyond ASCII's punctuation is never found inside one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/input.h"

// The text being read, and how it separates its fields.
struct CsvCursor {
  Input& in;
  int separator = ',';
  long line = 1;  // the physical line of the next byte, from 1
};

// What a cell that is text holds, trimmed of the blanks around it.
struct TextCell {
  char* keep = nullptr;    // receives the first `cap` bytes of the text (no zero)
  std::size_t cap = 0;     // may be 0: nothing is kept
  std::size_t length = 0;  // bytes of the text, blanks inside it not counted
  bool any = false;        // the cell holds more than blanks
  bool inner_blank = false;
  bool has_nul = false;
  bool bad_gbk = false;  // a byte that starts no GBK character (kUnconvertible too)
};

// Reads a text cell into `cell` (its counts zero).  With `drop_apostrophe`,
// an apostrophe that begins the text is not part of it: the export writes
// one before a name a spreadsheet would take for a formula.
void ReadTextCell(CsvCursor& c, TextCell* cell, bool drop_apostrophe);

enum class NumberCell {
  kOk,
  kEmpty,       // nothing but blanks
  kNotNumber,   // something else: the reading stands somewhere inside the cell
  kOutOfRange,  // an integer beyond 32 bits; the reading stands at the cell's end
};

// An optionally signed decimal integer, as ReadInt reads it, into *out.
NumberCell ReadIntCell(CsvCursor& c, int32_t* out);
// A number as ReadFloat reads it (strtof's value), into *out; one comma
// between its digits, where it is not the separator (a file of semicolons,
// or inside quotes), is its decimal point, as spreadsheets write it in
// locales of decimal commas.
NumberCell ReadFloatCell(CsvCursor& c, float* out);

// At a cell's end: takes the separator and returns true, or takes the line
// end (counting it) and returns false, as at the end of the input.
bool NextField(CsvCursor& c);

// Whether the first cell ahead holds an optionally signed run of digits,
// looking ahead without taking anything (a header's first cell does not).
bool FirstCellIsNumber(CsvCursor& c);

// The separator of a file without a sep= line: comma, semicolon or tab,
// whichever the first line that holds more than blanks has most of outside
// quotes, a comma when it has none.  Looks ahead only.
int GuessSeparator(Input& in);

// Takes a first line "sep=X" (any case), as Excel writes it, and returns X;
// -1, having taken nothing, when the line is no such line.
int TakeSeparatorLine(CsvCursor& c);
