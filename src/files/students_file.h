// The students file: its record-line format, loading a list from it,
// appending new records to it, and emptying it.
//
// A record line is what "%d%s %d%d%f\n" reads: student number, name (one
// word), sex, age and score, separated by any white space, the white space
// after the score included.  The program writes each record as its record row.
#pragma once

#include "console/console.h"
#include "console/input.h"
#include "list/node.h"

enum class LineResult {
  kRecord,    // all five fields read
  kCutShort,  // the input ended after the student number and before the score
  kEnd,       // only white space was left
  kBad,       // a field does not read; the line of its first byte is in.line_breaks + 1
};

// Reads one record line into the payload of `r`.  On kCutShort the fields
// not reached keep the values they had.
LineResult ReadRecordLine(Input& in, node* r);

// Loads the students file as a new list in file order.  A missing file gets
// "file not found", a file of no bytes "empty file", each as a line, and the
// empty list.  Content that does not read, a failed read or an exhausted heap
// ends the load with one line; the records before it are kept.  A status
// line (file_status.h) names the file and the records loaded, or where the
// file was looked for.
node* ReadFile(Console& io);

// Appends to the students file the row of each record of the list whose
// student number the file does not hold yet, counting rows this call appends;
// creates the file if missing.  Writes nothing, and says why in one line,
// when the file holds content that does not read or ends in a cut-short
// record.  The rows are journalled first (journal.h), so that the file
// gains all of them or none, even when the program is killed; where the
// directory may not be written there is no journal, and a failed write cuts
// the file back.  Either way a failed write leaves the file as it was.
// Every command here opens the file through OpenStudents (open_students.h):
// it holds the file's lock, and completes an unfinished append first.
// Returns true, after a status line of the rows appended and skipped, when
// the file holds every number of the list.
bool AddFile(Console& io, const node* head);

// Empties the students file, creating it if missing; true, after a status
// line, when it is empty, false after one line saying it could not be.
bool DeleteFile(Console& io);

// At start-up: completes an append that an ended program left unfinished.
void RecoverAtStart(Console& io);
