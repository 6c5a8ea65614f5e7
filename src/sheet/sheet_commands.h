// The command line's conversions between a spreadsheet and the students file
// in the working directory: a class list's CSV added to it (--import), and
// it written as a CSV a spreadsheet opens (--export).
//
// Both go through the file commands themselves: the import is an append
// (students_file.h AddFile, with its journal and locks) of the list the
// sheet makes, by 8 2's rule, one row for each student number the file does
// not hold yet; the export loads the file as 1 4 does and replaces the
// sheet's file as 8 1 replaces its own (export/replace_file.h).  `io` takes
// those commands' own lines (a failure, a wait for a lock) and every
// refusal; `out` gets the one line that says what was done.  Each returns
// the exit status: 0 done, 1 refused or failed, with nothing changed.
#pragma once

#include "console/console.h"
#include "console/output.h"

// Adds the records of the CSV at `path` to the students file.  A row that
// cannot become a record is refused with its line, its column and why, and
// then nothing at all is added.
int ImportSheet(Console& io, Output& out, const char* path);

// Writes the records of the students file to `path` as a spreadsheet's CSV
// (write_sheet.h), once the file has loaded whole.
int ExportSheet(Console& io, Output& out, const char* path);
