// The journal that makes an append all or nothing.
//
// Before the first row reaches the students file, the rows and the file's old
// length go to a journal beside the file the students name resolves to (its
// path plus "-journal", so that every directory linking one file shares one
// journal), which is synced.  Should the program die in the middle, the next
// command that touches the students file (and the next start) finds the
// journal and completes the append, but only when what follows the old
// length is the beginning of the journalled rows; otherwise it leaves both
// files alone and says so.  A journal whose header was never written belongs
// to an append that had not touched the file yet, and is removed.
//
// A file found at the journal's name is data from whoever could write that
// directory.  It counts as a journal only when it could have been written by
// someone allowed to write the students file: a regular file with one link,
// owned by the user or by the students file's owner, and writable by nobody
// the students file does not let write.  Anything else is left alone.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "files/paths.h"
#include "os/os.h"

// The journal's path for the students file at `students`.
bool JournalPathOf(const char* students, Path* journal);

enum class Settled {
  kNone,       // nothing had the journal's name
  kDone,       // a journal was completed, or removed as never committed
  kUntrusted,  // the name holds what the program does not trust; left alone, nothing said
  kLeft,       // a journal stays, after one line that says why
};

// Writes the line saying that the append the journal at `journal` records
// could not be completed now.
void SayUnfinished(Console& io, const char* journal);

// Settles what an ended append left at `journal` for the students file open
// as `students` (for writing; its lock held by the caller), whose state is
// `now`.
Settled SettleJournal(Console& io, const char* journal, os::File& students, const os::Info& now);

// The journal of one append.
class Journal {
 public:
  enum class Began {
    kReady,
    kNoPermission,  // the directory may not be written: no journal can be
    kNameTaken,     // something has the journal's name
    kFailed,
  };
  // Creates the journal at `path` (kept, not copied), empty but for room for
  // its header, with the permission bits of the students file described by
  // `students` (never wider) and, run as root, its owner and group.
  Began Begin(const char* path, const os::Info& students);
  // The file the rows are to be written to, after Begin.
  os::File& rows() { return file_; }
  // Makes the rows durable, then the header that makes them count.
  bool Commit(uint64_t old_length, uint64_t rows_length);
  // Copies the rows to the end of `students` and syncs it.
  bool Apply(os::File& students, uint64_t rows_length);
  // Removes the journal; also when the append was given up.
  void Discard();

 private:
  // Gives the new journal the students file's owner, group and bits, as far
  // as the user may.
  bool ShareWith(const os::Info& students);

  os::File file_;
  const char* path_ = nullptr;
};
