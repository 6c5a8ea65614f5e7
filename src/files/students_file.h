// The students file's commands: loading a list from it, appending new
// records to it, and emptying it.  Its records are read as record lines
// (rows/record_line.h) and written as record rows (list/row.h).  The file may
// be GBK or UTF-8 (students/students_text.h); the program reads it as GBK and
// appends to it in its own encoding.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "files/students/encoding.h"
#include "files/students/kept_numbers.h"
#include "files/students/skipped_rows.h"
#include "list/node.h"

// What a session remembers of the students file between its commands, for
// a person at a terminal: the form of the file it emptied, so that the next
// append writes its rows as the file had them (an editor shows a UTF-8 file
// whose rows came back in GBK as mojibake, and keeps CR LF files whole).
// Sessions without a terminal write as they always have.
struct FileMemory {
  // The numbers a load kept of the file, for the next append.
  KeptNumbers kept;
  struct Form {
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    Encoding encoding = Encoding::kGbk;
    bool crlf = false;
  } cleared;
};

// Loads the students file as a new list in file order.  A missing file gets
// "file not found", a file of no bytes (or only a byte-order mark) "empty
// file", a UTF-16 file a line that says how to save it instead, each as a
// line, and the empty list.  Content that does not read (a name GBK cannot
// represent included), a failed read or an exhausted heap ends the load
// with one line; the records before it are kept.  A status line
// (file_status.h) names the file and the records loaded, or where the file
// was looked for.
node* ReadFile(Console& io);

// For a command that needs every record or none (the command line's
// export): loads the file as ReadFile does, with the same lines, and keeps
// the list at *head only when the file read to its end or held no text;
// false, with no list, otherwise, a missing file included.
bool ReadWholeFile(Console& io, node** head);

// Appends to the students file the row of each record of the list whose
// student number the file does not hold yet, counting rows this call appends;
// creates the file if missing.  The rows are in the file's encoding: UTF-8
// in a UTF-8 file (a byte-order mark stays where it is), GBK otherwise.
// Writes nothing, and says why in one line, when the file holds content that
// does not read, ends in a cut-short record or is UTF-16, or when a name to
// be written in UTF-8 is no GBK text.  The rows are journalled first (journal.h), so that the file
// gains all of them or none, even when the program is killed; where the
// directory may not be written there is no journal, and a failed write cuts
// the file back.  Either way a failed write leaves the file as it was.
// Every command here opens the file through OpenStudents (open_students.h):
// it holds the file's lock, and completes an unfinished append first.
// At a terminal the rows end as the file's own rows do, LF or CR LF, and a
// file this session emptied gets them in the encoding it had (`memory`);
// the records skipped are sorted out into `skipped` (skipped_rows.h).
// Returns true, after a status line of the rows appended and skipped, when
// the file holds every number of the list.
bool AddFile(Console& io, const node* head, FileMemory& memory, SkippedRows* skipped);

// Empties the students file, creating it if missing; true, after a status
// line, when it is empty, false after one line saying it could not be.  At
// a terminal, what the file was written in is kept in `memory` first.
bool DeleteFile(Console& io, FileMemory& memory);

// At start-up: completes an append that an ended program left unfinished.
void RecoverAtStart(Console& io);
