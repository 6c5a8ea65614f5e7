// Reading record rows straight from the buffered bytes: the students file's
// common case, at the speed of memory.
#pragma once

#include "console/input.h"
#include "list/node.h"

// Reads one whole record line into the payload of `r` when it lies within
// the buffered bytes laid out as the program writes it (in the columns of
// list/row.h),
// its line break LF or CR LF; returns false, having taken nothing, for
// anything else, which the formatted readers then take.  The result, the
// bytes taken and the line count are theirs exactly.  Rows laid out so are
// nearly every students file; any other text goes at the formatted readers'
// pace.
bool ScanRecordLine(Input& in, node* r);
