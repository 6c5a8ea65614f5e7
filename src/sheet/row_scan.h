// The rows of a class list as spreadsheets nearly always write them, read
// straight from the buffered bytes: the common case at the speed of memory,
// beside the cell readers (csv_cells.h), which take every other row.
#pragma once

#include "list/node.h"
#include "sheet/columns.h"
#include "sheet/csv_cells.h"

// The five columns by the fields that hold them, in field order, so that a
// row's fields meet them one after another.
struct SheetLayout {
  long field[kSheetColumns];
  SheetColumn column[kSheetColumns];
  bool in_row_order;  // fields 1 to 5 are the five in the record row's order
};

// Reads the row at `at` into the payload of `r` when it lies whole before
// `end` (the buffered bytes' end), ends in LF or CR LF and is plain: no
// quote anywhere, no blank in the five fields, each number an optionally
// signed run of at most ten digits (a score as ScanPlainDecimal takes it),
// the name one word of 1 to 19 bytes of ASCII and GBK characters, not
// beginning with an apostrophe, and with `gbk_names` one the system
// converts (charset::Utf8Of).  The record is then what the cell readers make of the
// row, and `at` moves past its line end, one line on.  Returns false,
// leaving `at`, for any other row; fields of `r` may have been written,
// which the cell readers then write again.  The caller takes the bytes
// passed from the Input once it leaves a run of such rows.
bool ScanPlainRow(const char*& at, const char* end, const SheetLayout& layout, int separator,
                  bool gbk_names, node* r);
