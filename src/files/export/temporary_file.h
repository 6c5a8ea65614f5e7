// The export's temporary file, which becomes the export when it is whole.
//
// It is new every time, never a file that was there: without a name until it
// is complete, where the file system has such files (O_TMPFILE), else made
// exclusively under a name of its own, Student_information.csv, ".tmp." and
// sixteen hexadecimal digits drawn anew for it, in the directory of the file
// it replaces (so the name never grows with that file's, which may be long).
// A file made without a name gets such a name only for the moment before the
// rename: a kill just then leaves it, complete, which the next export removes.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/names/paths.h"
#include "os/os.h"

class TemporaryFile {
 public:
  // For replacing `target`, in its directory `dir` (both kept, not copied).
  TemporaryFile(const char* target, const char* dir) : target_(target), dir_(dir) {}
  // Removes the file unless it replaced the target.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file without a name; fails with os::LastErrorIsUnsupported()
  // where the file system has no such files.
  bool CreateUnnamed(uint32_t mode);
  // Makes the file under a new name of its own; where the system can, it is
  // marked to go with its last handle until it replaces the target.
  bool CreateNamed(uint32_t mode);
  // Gives a file made without a name a new name of its own.
  bool Name();
  bool named() const { return name_.text[0] != '\0'; }
  // Puts the file in the target's place; it is no longer this one's.
  bool Replace();
  os::File& file() { return file_; }

 private:
  // Draws names until `make` makes the file under one, or fails for another
  // reason than a name taken.
  template <typename Make>
  bool UnderNewName(Make make);

  const char* target_;
  const char* dir_;
  os::File file_;
  Path name_;
  bool removed_when_closed_ = false;
};

// Whether `name` is one that a temporary file of the export's takes.
bool IsTemporaryName(std::string_view name);

// Removes the temporary files that killed exports of this user left in
// `dir`: names of the pattern, regular files with one link, the user's, or
// (where every file shows one owner, a stick mounted for one user) `own`'s,
// what a new file of the user's shows.  Only under the export's locks, so
// that no running export loses its own.
void RemoveLeftovers(const char* dir, uint32_t own);
