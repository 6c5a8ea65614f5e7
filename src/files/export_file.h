// The export file: the whole current list as record rows, in list order, no
// header.  Nothing in the program reads it.
#pragma once

#include "console/console.h"
#include "list/node.h"

// Replaces the export file with the rows of the list, atomically: the rows go
// to a new temporary file beside it (one without a name until complete, where
// the file system has those; else one under a new name of its own, never a
// file that was there), which gets the old file's owner, group and permission
// bits (never set-id or sticky bits, nor, when the old file is not the
// user's, bits the user's umask denies) before the first row, is synced and
// is renamed over it.  Exports into one directory take turns on its lock,
// under which what killed exports of the user left is removed.  A link is
// followed as names.h allows, and the file it names is replaced; anything
// else at the name is refused with one line that names it.  On any failure
// one line says so and the old export stays whole.  A file that cannot be
// replaced so (more than one hard link, a directory the user may not write)
// is rewritten in place instead, as opening it for writing would.  Once the
// rows are there, a status line (file_status.h) says how many went where.
void WriteFile(Console& io, const node* head);

// At start-up: removes the lock file that a killed export left, if any.
void RecoverExportAtStart(Console& io);
