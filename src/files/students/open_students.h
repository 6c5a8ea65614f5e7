// The students file as a file command holds it.
//
// The one place that opens the file the students name resolves to (by the
// rules of names.h), waits for its locks (flock, and the lock file that
// holds between computers, lock_file.h), holds the ending signals while the
// file may change, settles an append left unfinished (journal.h) under that
// lock, and forgets the numbers a load kept of the file once it may change.
// Loading, appending and clearing each open one for the length of the
// command, and the start opens one when a journal is there; nothing else
// opens the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "files/locks/guard.h"
#include "files/locks/lock_file.h"
#include "files/names/names.h"
#include "files/names/paths.h"
#include "files/students/kept_numbers.h"
#include "os/os.h"

class OpenStudents {
 public:
  enum class Use {
    kStart,   // reading, only to settle a journal left behind, if one is there
    kLoad,    // reading; a journal left alone does not stop the load
    kAppend,  // reading and appending; created if missing
    kClear,   // emptying; created if missing
  };

  explicit OpenStudents(Console& io) : io_(io), kept_(Kept()) {}
  ~OpenStudents();
  OpenStudents(const OpenStudents&) = delete;
  OpenStudents& operator=(const OpenStudents&) = delete;

  // Opens the file for `use`, waits for its lock and settles what an ended
  // append left.  False after one line when the command cannot go on: the
  // name leads to nothing the command may use (names.h), or (appending,
  // clearing) a journal stays or its name holds something not trusted.  At
  // the start without a journal, true without opening anything.
  bool Open(Use use);

  // The open file, read from its start.
  os::File& file() { return file_; }
  // The file as it is once settled: size, owner, bits and stamp.
  const os::Info& info() const { return info_; }
  // Where the journal of an append to this file goes.
  const char* journal_path() const { return journal_.c_str(); }
  // The file the students name leads to, as Open found it (the name itself
  // when no path could be made of it), for naming it to a person.
  const char* path() const { return at_.path.c_str(); }

  // The numbers that a load kept of the file, while it is as it was then.
  FileNumbers* KeptNumbers(Encoding* encoding) const { return kept_.Lookup(info_, encoding); }
  // A load met number `id` in the file.
  void Note(int32_t id) { kept_.Note(id); }
  // A load reads the file again from its start.
  void ReadAgain();
  // A load ended, having read the file in `encoding`, whole or not: only a
  // whole reading of an unchanged file is kept.
  void EndReading(bool whole, Encoding encoding);
  // The file was not there before this command, which made it.
  bool made() const { return at_.made; }
  // The line for an append that could not write its rows: the file is as
  // it was, or, when the append made it, as if it had never been.
  void SayAppendFailed() { io_.Line(at_.made ? text::kAppendNotCreated : text::kAppendFailed); }
  // Before the first byte of the file changes.
  void WillChange() { Forget(); }
  // A command that failed removes the file it made, if still empty: it
  // leaves things as they were.
  void RemoveIfMade();
  // The line for a journal name that holds something not trusted, which
  // stops `use`.
  void SayUntrusted(Use use);

 private:
  // Settles the journal for `use`; false when the command is not to go on.
  bool Settle(Use use);
  // Whether the students name still leads to the file open.
  bool StillAtName();
  // What a reading kept of the file no longer holds.
  void Forget();
  // The line for a file that does not open, for `why`.
  void SayNotOpened(Use use, Refused why);

  Console& io_;
  // The session's, taken once: a load notes every row's number here.
  ::KeptNumbers& kept_;
  os::File file_;
  os::Info info_;
  AtName at_;
  Path journal_;
  std::optional<HeldSignals> held_;  // while appending or clearing
  LockFile lock_;
  bool noting_ = false;  // a load is noting the file's numbers
};
