// The export file: the whole current list as record rows, in list order, no
// header.  Nothing in the program reads it.
#pragma once

#include "console/console.h"
#include "list/node.h"

// Replaces the export file with the rows of the list, atomically: the rows go
// to the one temporary file beside it (its name plus ".tmp", under a lock, so
// a killed session's leftover is reused), which gets the old file's owner,
// group and permission bits (never set-id or sticky bits), is synced and is
// renamed over it.  A link is followed, and the file it names is replaced.
// On any failure one line says so and the old export stays whole.  A file
// that cannot be replaced so (more than one hard link, not a regular file,
// an owner that cannot be kept, a directory the user may not write) is
// rewritten in place instead, as opening it for writing would.
void WriteFile(Console& io, const node* head);
