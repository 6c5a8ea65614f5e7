// The journal that makes an append all or nothing.
//
// Before the first row reaches the students file, the file's old length and
// the rows go to a journal beside the file the students name resolves to
// (its companion "-journal", paths.h, so that every directory linking one
// file shares one journal).  A trailer after the rows, with their length and
// a checksum, commits it once the rows are durable.  Nothing in the journal
// is ever written twice: some file systems (FAT as FUSE serves it) lose a
// write below the end of a file.  Should the program die in the middle, the
// next command that touches the students file (and the next start) finds the
// journal and completes the append, but only when what follows the old
// length is the beginning of the journalled rows; otherwise it leaves both
// files alone and says so.  Rows are copied only once they read back as they
// were written, and the file is read back after them: a file system that
// returns other bytes than it was given stops the append, with one line, and
// changes neither file.  A journal never committed belonged to an append
// that had not touched the file yet, and is removed.
//
// A file found at the journal's name is data from whoever could write that
// directory.  It counts as a journal only when it could have been written by
// someone allowed to write the students file: a regular file with one link,
// owned by the user or by the students file's owner, and writable by nobody
// the students file does not let write.  It is removed only when it is
// recognisably the program's own: it begins with the journal's header, or it
// is an empty file of the user's, as an interrupted creation leaves one.
// Anything else is left alone.
#pragma once

#include <cstdint>

#include "base/byte_sum.h"
#include "console/console.h"
#include "files/names/paths.h"
#include "os/os.h"

// The journal's path for the students file at `students`.
bool JournalPathOf(const char* students, Path* journal);

enum class Settled {
  kNone,       // nothing had the journal's name
  kDone,       // a journal was completed, or removed as never committed
  kUntrusted,  // the name holds what the program does not trust or know; left alone, nothing said
  kLeft,       // a journal stays, after one line that says why
  kSpent,      // a journal whose append the file holds whole stays, as it cannot be removed;
               // said once a session (Console::told)
  kUnseen,     // the journal's name could not be looked at; nothing said yet
};

// Writes the line saying that the append the journal at `journal` records
// could not be completed now.
void SayUnfinished(Console& io, const char* journal);

// Writes the line for an append refused because a spent journal (kSpent)
// that cannot be removed holds the journal's name.
void SaySpentNotAppended(Console& io, const char* journal);

// Settles what an ended append left at `journal` for the students file open
// as `students` (for writing, where the user may write it; its lock held by
// the caller) at `students_path`, whose state is `now`.
Settled SettleJournal(Console& io, const char* journal, os::File& students,
                      const char* students_path, const os::Info& now);

// The journal of one append.
class Journal {
 public:
  enum class Began {
    kReady,
    kNoPlace,    // the directory may not be written, or takes no such name: no journal can be
    kNameTaken,  // something has the journal's name
    kFailed,
  };
  // Creates the journal at `path` (kept, not copied) with its header, with
  // the permission bits of the students file described by `students` (never
  // wider) and, run as root, its owner and group.
  Began Begin(const char* path, const os::Info& students);
  // The file the rows are to be written to, after Begin, and the sum that
  // is to be kept of them as they are written.
  os::File& rows() { return file_; }
  ByteSum& sum() { return sum_; }
  // Makes the rows durable, then the trailer that makes them count.
  bool Commit(uint64_t rows_length);

  enum class Applied { kDone, kFailed, kOtherBytes };
  // Copies the rows to the end of `students` (at `students_path`) and syncs
  // it; kOtherBytes when the journal or the file read back other bytes than
  // were written (the file is then cut back, or left as it was).
  Applied Apply(os::File& students, const char* students_path, uint64_t rows_length);
  // Removes the journal; also when the append was given up.
  void Discard();

 private:
  os::File file_;
  ByteSum sum_;
  const char* path_ = nullptr;
  uint64_t old_length_ = 0;
};
