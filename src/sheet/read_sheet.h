// A class list saved by a spreadsheet as CSV, read into records.
//
// The file is RFC 4180 text: fields separated by commas (or by the
// separator a first line "sep=;" names, as Excel writes it; without one, by
// whichever of comma, semicolon and tab the first line holds most of outside
// quotes, so that European spreadsheets' semicolons read too), quoted
// fields with doubled quotes and line breaks inside, rows ending in CR LF,
// LF or CR, the last perhaps in none.  Its encoding is told by the students
// file's rule (students_text.h): UTF-8 with or without a byte-order mark, or
// GBK; names become GBK.
//
// A first row whose first cell is no integer is a header: its cells name the
// five columns (columns.h) in any order, beside other columns, which are
// ignored.  Without a header the first five fields are the student number,
// name, sex, age and score.  A row that holds nothing but blanks and
// separators is skipped, as spreadsheets write such rows.  Blanks around a
// cell's value are trimmed: ASCII white space and the ideographic space
// U+3000.
#pragma once

#include <cstddef>

#include "files/students/encoding.h"
#include "list/node.h"
#include "os/os.h"
#include "sheet/columns.h"

// Why a file was not read; each with the place it was found where it has
// one (SheetReading).
enum class SheetFault {
  kNone,
  kUtf16,          // the file is UTF-16 (`encoding` says which); save it as UTF-8 or GBK
  kReadFailed,     // the file could not be read (os::LastError says why)
  kNoMemory,       // no memory for a record or for the system's converter
  kBadSeparator,   // the sep= line names a byte that numbers are made of
  kMissingColumn,  // the header names no cell for `column`
  kColumnTwice,    // the header names `column` again, in `field`
  kEmptyCell,      // a cell with nothing in it, or a row that ends before it
  kNotNumber,      // a student number, sex, age or score that is not a number
  kOutOfRange,     // a student number, sex or age beyond the 32-bit range
  kTwoWords,       // a name with white space inside it: a name is one word
  kNameHasNul,     // a name with a zero byte, which no name can carry
  kNameNotGbk,     // a name with a character GBK cannot hold
  kNameTooLong,    // a name longer than 19 bytes in GBK
};

struct SheetReading {
  SheetFault fault = SheetFault::kNone;
  // Where the faulty cell starts: its physical line, from 1, a quoted line
  // break moving later lines on; its field in the row, from 1 (ColumnLetters
  // gives the letters a spreadsheet shows for it); and the column it was
  // read as.  For a missing cell, the line its row ends on and the field it
  // should have had; for kMissingColumn the header's line, field 0.
  long line = 0;
  long field = 0;
  SheetColumn column = SheetColumn::kId;
  Encoding encoding = Encoding::kGbk;
  std::size_t rows = 0;  // the records read
};

// Reads the CSV in `file` (open for reading at its start, seekable; not
// owned) into a new list at *head, one record from NewNode per row in file
// order; the caller owns the list.  On any fault *head is nullptr, every
// record made has been released, and the result says why and where: the
// first fault in the file, and within a row the first in field order.  A
// file without rows (nothing, or a header alone) gives the empty list.
SheetReading ReadSheet(os::File& file, node** head);
