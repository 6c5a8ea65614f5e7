// A file replaced whole with new content, as the export is, by every command
// that writes a file of its own from nothing (8 1, a sheet's export).
//
// The content goes to a new temporary file beside the file (temporary_file.h),
// which gets the old file's owner, group and permission bits (never set-id
// or sticky bits, nor, when the old file is not the user's, bits the user's
// umask denies) before its first byte, is synced and is renamed over it.
// Replacements in one directory take turns on the export's locks there
// (flock on the directory, and the lock file that holds between computers),
// under which what killed ones of the user left is removed.  A link is
// followed as names.h allows, and the file it names is replaced; anything
// else at the name is refused with one line that names it.  On any failure
// one line says so and the old file stays whole.  A file that cannot be
// replaced so (more than one hard link, a directory the user may not write)
// is rewritten in place instead, as opening it for writing would.
#pragma once

#include "console/console.h"
#include "files/names/names.h"
#include "files/names/paths.h"
#include "os/os.h"
#include "text/catalog.h"

// What a replacement says when it waits or fails, each as a line, a "{}" in
// it filled with the file's path as it was given.
struct ReplaceTexts {
  text::Id busy;             // another replacement holds the directory: it waits (no "{}")
  text::Id failed;           // the old file stays as it was
  text::Id not_created;      // there was no file, and there is none
  text::Id in_place_failed;  // rewritten in place, the writing failed: it may be incomplete
};

// Writes the whole content to `f`, a new empty file (or the old one, emptied);
// false when it could not.
using ContentWriter = bool (*)(void* context, os::File& f);

// Replaces the file that `name` (a file of `role`) leads to with what `write`
// writes.  True once the content is there, with the file that was replaced
// in `at`; false after one line saying why not.
bool ReplaceFileAt(Console& io, const char* name, os::Role role, const ReplaceTexts& texts,
                   ContentWriter write, void* context, AtName* at);

// The lock file of the replacements in directory `dir`.
bool ReplaceLockIn(const char* dir, Path* out);
