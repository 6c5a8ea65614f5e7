// The export file: the whole current list as record rows, in list order, no
// header.  Nothing in the program reads it.
#pragma once

#include "console/console.h"
#include "list/node.h"
#include "menu/session.h"

// Replaces the export file with the rows of the list, atomically: the rows go
// to a temporary file beside it, which is synced and renamed over it with the
// old file's permission bits.  On any failure one line says so, the old
// export stays whole and the temporary file is removed.
void WriteFile(Console& io, const node* head);

// File-submenu choice 1.
void ExportCommand(Session& s);
