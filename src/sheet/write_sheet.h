// Records written as a spreadsheet opens them: CSV (RFC 4180) in UTF-8 with
// a byte-order mark, CR LF line ends, a header row of the five Chinese
// column names (columns.h), then one row per record in list order.
//
// Each field is what the record row shows, without its padding: the student
// number, the name in UTF-8, the sex as its remainder by 2, the age and the
// score with two decimals.  A name holding a comma, a quote, CR or LF is
// quoted, its quotes doubled.  A name that a spreadsheet would take for a
// formula (one beginning with =, +, -, @, a tab or a CR) gets an apostrophe
// before it, as OWASP advises against CSV injection, and so does a name that
// begins with an apostrophe itself, so that reading the file (read_sheet.h)
// takes exactly one away.  Numbers are never marked: -5 is a number to a
// spreadsheet.
#pragma once

#include <cstddef>

#include "list/node.h"

// Takes all `n` bytes at `bytes`, or returns false; `context` is the sink's.
using ByteSink = bool (*)(void* context, const char* bytes, std::size_t n);

struct SheetWriting {
  enum class End {
    kWritten,
    kNameNotGbk,   // `record`'s name is no GBK text, so it has no UTF-8 form
    kNoMemory,     // the system could not convert for want of memory
    kWriteFailed,  // the sink refused bytes
  };
  End end = End::kWritten;
  const node* record = nullptr;  // with kNameNotGbk
  std::size_t rows = 0;          // the records written
};

// Writes the list at `head` (not changed) to `sink` in pieces of up to 64
// KiB.  Anything but kWritten stops at once: what the sink took is then an
// incomplete file, which the caller discards (it writes to a temporary file
// and renames that only once the whole sheet is there).
SheetWriting WriteSheet(const node* head, ByteSink sink, void* context);
