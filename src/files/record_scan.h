// Reading record lines straight from the buffered bytes: the students file's
// common case, at the speed of memory.
#pragma once

#include "console/input.h"
#include "list/node.h"

// Reads one whole record line into the payload of `r` when it lies within
// the buffered bytes in its plain form (a number, a word of at most 19 bytes
// without a kUnconvertible where the source marks, two numbers and a plain
// decimal, each followed by white space, then white space through the first
// line break); returns false, having taken nothing, for anything else, which
// the formatted readers then take.  The result, the bytes taken and the line
// count are theirs exactly.
bool ScanRecordLine(Input& in, node* r);
