// Reading the whole students file, as records for a load or as student
// numbers for an append, in the file's own encoding (students_text.h): when
// the encoding turns out to be other than the file's first bytes suggested,
// the reading starts again from the start, and nothing of the wrong one is
// kept or said.
#pragma once

#include <cstddef>

#include "console/console.h"
#include "files/numbers/new_numbers.h"
#include "files/rows/record_line.h"
#include "files/students/encoding.h"
#include "files/students/open_students.h"
#include "list/node.h"

struct FileReading {
  enum class End {
    kWhole,     // to the end of the file
    kEmpty,     // the file holds no text: no bytes, or a byte-order mark only
    kBad,       // a record does not read: `bad` and `start` say how and where
    kCutShort,  // the last record lacks fields
    kNoMemory,
    kFailed,  // reading the file failed
    kUtf16,   // the file is UTF-16 (`encoding`), and was not read
  };
  End end = End::kWhole;
  LineResult bad = LineResult::kBad;  // kBad or kNameNotGbk
  RecordStart start;
  // kNameNotGbk in a file with a UTF-8 byte-order mark: the name's line
  // holds bytes that are no UTF-8, not a character GBK lacks.
  bool marked_not_utf8 = false;
  Encoding encoding = Encoding::kGbk;
  std::size_t rows = 0;  // the records read
};

// Loads the records of the file open in `students`, in file order, as a new
// list at *head, noting each number with `students`.  A record cut short at
// the end is kept; an exhausted heap keeps what was read.
FileReading LoadRecords(OpenStudents& students, node** head);

// Reads the student numbers of the whole file `f`, open at its start, into
// `numbers`.
FileReading ReadNumbers(os::File& f, NewNumbers& numbers);

// What ReadRows hands each record of the file to.
class RowVisitor {
 public:
  // Takes the record `row`; false when memory ran out.
  virtual bool operator()(const node& row) = 0;
  // The reading starts again from the start of the file: forget what was
  // taken.  False when that cannot be done.
  virtual bool restart() = 0;

 protected:
  ~RowVisitor() = default;
};

// Reads every record of the whole file `f`, open at its start, into `visit`.
FileReading ReadRows(os::File& f, RowVisitor& visit);

// The line for a record that does not read, when `loading` or appending.
void SayBadRecord(Console& io, const FileReading& reading, bool loading);
// The line for a UTF-16 file, which is neither loaded nor appended to.
void SayUtf16(Console& io, Encoding encoding, bool loading);
