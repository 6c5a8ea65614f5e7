// What stands at the program's two names, and what the program may do with
// it.
//
// A directory that others may write (the system's temporary directory, a
// class share) may hold anything at a fixed name: another user's link, pipe
// or file.  The kernel's rules for such directories (protected_symlinks,
// protected_regular, protected_fifos) say what a process may follow there and
// open for writing; since the program follows links itself, it applies them
// itself, whatever the machine sets:
// - a symbolic link in a directory with the sticky bit that others may write
//   is followed only when it belongs to the user or to the directory's owner,
//   each link of a chain judged in its own directory;
// - a chain of more than 40 links, or one that comes back on itself, is not
//   followed (the system's own limit);
// - only a regular file is read or written: opening never follows a link or
//   waits on a pipe, and what opened is checked to be the file the links led
//   to, so that a link swapped meanwhile is followed again;
// - in such a directory a file of another user (neither the user nor the
//   directory's owner) is not written, emptied or replaced; it may be read.
#pragma once

#include "console/console.h"
#include "files/names/paths.h"
#include "os/os.h"

enum class Refused {
  kNone,
  kMissing,        // nothing there, for a use that creates nothing
  kUntrustedLink,  // a link of another user in a shared directory
  kTooManyLinks,   // a chain of more than 40 links
  kLinkLoop,       // a chain that comes back to a link it passed
  kNotRegular,     // a directory, a pipe, a device or a socket
  kOthersFile,     // another user's file in a shared directory, to be written
  kDenied,         // no permission to look or to open
  kFailed,         // anything else: os::LastError says
};

// The file a name leads to.
struct AtName {
  Path path;  // the file's path; on a refusal, what was refused
  bool exists = false;
  bool made = false;  // OpenAtName found nothing there, and the open made it
  os::Info info;      // the file, when it exists
  os::Info dir;       // its directory
};

// Whether a directory is one where others may add files beside the user's
// without removing them: the sticky bit, and others may write.
inline bool IsSharedDirectory(const os::Info& dir) {
  return (dir.mode & 01000) != 0 && (dir.mode & 0002) != 0;
}

// Follows the chain of links at `name` (a file of `role`) by the rules above:
// kNone with the
// file it leads to in `at` (the last link's target when that does not exist
// yet), or why not, with the link refused in `at.path`.
Refused FollowName(const char* name, os::Role role, AtName* at);

// For a file `at` that FollowName found and that is to be written or
// replaced: kNotRegular or kOthersFile when it may not be, else kNone.
Refused CheckWritable(const AtName& at);

// Follows `name` and opens the file it leads to for `mode` (created where the
// mode creates, never through a link), checked as above, for writing too
// when `writing`: kNone with the file open and `at` filled in, or why not.
Refused OpenAtName(const char* name, os::Mode mode, os::Role role, bool writing, os::File* file,
                   AtName* at);

// What the refusal stopped, for its line.
enum class Stopped { kLoad, kAppend, kClear, kExport, kImport };

// Tells why `name` could not be used for `stopped`: after a load, a status
// line (the load itself says it found no file); otherwise one line on
// standard output.  Nothing for kFailed and kMissing, which the commands
// tell in their own words, nor for kDenied but to a load or an import.
void SayRefused(Console& io, Refused why, const AtName& at, Stopped stopped);
