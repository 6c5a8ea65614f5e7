// A lock that holds between computers.
//
// flock excludes the sessions of one computer, and on a network share only
// those through one mount.  Beside it, a file command takes a lock file
// beside the file it guards, made with O_CREAT|O_EXCL, which every mount of
// a share sees: it holds the holder's computer and process ("host pid\n"),
// and goes when the command is done.  A second session waits while the
// holder lives, saying so once.  A lock file whose holder is gone (a process
// of this computer no longer running, any lock older than ten minutes, which
// no command takes, or one that names no holder for a second) is stale: it
// is removed, with one line, and taken.
// Where no lock file can be made (a directory the user may not write, a
// name too long), the command goes on with flock alone, as where the system
// cannot lock.  The ending signals (HeldSignals) wait while the lock file is
// held, so that only a kill leaves one behind; never while a session waits
// for another's.
#pragma once

#include "console/console.h"
#include "files/names/paths.h"
#include "os/os.h"
#include "text/catalog.h"

class LockFile {
 public:
  LockFile() = default;
  ~LockFile() { Release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock at `path`, waiting (after the line `waiting`) while a
  // live holder has it; true when it is held, false when the command is to
  // go on without one.
  bool Take(Console& io, const char* path, text::Id waiting);
  // Removes the lock file, if held.
  void Release();
  // Removes a stale lock file at `path` (one a killed session left), with
  // its line, and nothing else.
  static void RemoveIfStale(Console& io, const char* path);
  bool held() const { return file_.is_open(); }
  // The lock file as it was made: its owner is the one the file system
  // gives new files, its stamp the file system's clock at the taking.
  const os::Info& info() const { return info_; }

 private:
  os::File file_;
  os::Info info_;
  Path path_;
};
