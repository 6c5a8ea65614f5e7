// The journal that makes an append all or nothing.
//
// Before the first row reaches the students file, the rows and the file's old
// length go to a journal beside it, which is synced.  Should the program die
// in the middle, the next command that touches the students file (and the
// next start) finds the journal and completes the append, but only when what
// follows the old length is the beginning of the journalled rows; otherwise
// it leaves both files alone and says so.  A journal whose header was never
// written belongs to an append that had not touched the file yet, and is
// removed.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "os/os.h"

inline constexpr char kJournalFile[] = "Student_information.txt-journal";

// Completes an append that a journal left behind records, through `students`
// (open for appending; its lock held by the caller).  True when no journal
// is left; false when one stays, after one line that says why.
bool RecoverAppend(Console& io, os::File& students);

// The journal of one append.
class Journal {
 public:
  // Creates the journal, empty but for room for its header.  On failure
  // os::LastError() tells why: lacking permission, the append may go on
  // without one.
  bool Begin();
  // The file the rows are to be written to, after Begin.
  os::File& rows() { return file_; }
  // Makes the rows durable, then the header that makes them count.
  bool Commit(uint64_t old_length, uint64_t rows_length);
  // Copies the rows to the end of `students` and syncs it.
  bool Apply(os::File& students, uint64_t rows_length);
  // Removes the journal; also when the append was given up.
  void Discard();

 private:
  os::File file_;
};
