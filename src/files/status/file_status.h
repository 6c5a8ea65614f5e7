// What the file commands tell the person at the terminal (console/status.h):
// the file a command read or wrote, by its full path, and what it did there;
// and once a session, after a command that wrote to a file system that cannot
// promise what the program promises for a power cut or a stick pulled out
// (FAT, exFAT, NTFS as Linux writes it, FUSE but sshfs), that it cannot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "list/node.h"

// 1 4 loaded `rows` records from the students file at `path`.
void TellLoaded(Console& io, const char* path, std::size_t rows);

// 1 4 loaded nothing from the students file at `path`: it is missing (the
// line names the directory it was looked for in), there but not readable,
// or read and refused whole (UTF-16).
enum class NotLoaded { kMissing, kUnreadable, kNotRead };
void TellNotLoaded(Console& io, const char* path, NotLoaded why);

// The records an append skipped, by kind (files/students/skipped_rows.h):
// how many of each, and the student numbers of the first three of a kind in
// list order.  Not known when they could not be sorted out.
struct SkippedKinds {
  struct Kind {
    std::size_t count = 0;
    int32_t first[3] = {0, 0, 0};
  };
  bool known = false;
  Kind same;      // the file holds the row as it is
  Kind changed;   // the file holds the number with another row
  Kind repeated;  // an earlier record of the list has the number
};

// 8 1 wrote a row for every record of the list at `head` to the export file
// at `path`; the line adds that the students file is as it was.
void TellExported(Console& io, const char* path, const node* head);

// 8 2 appended `appended` rows of the list at `head` to the students file at
// `path` and skipped the rest: those whose row the file holds, those whose
// number it holds with another record, and repeated numbers, as `skipped`
// sorted them out, naming the numbers of the latter two.  The line says how
// to save the list as it is only when that would save a record: for a
// record the file holds otherwise, not for a repeat, which is saved once.
void TellAppended(Console& io, const char* path, const node* head, std::size_t appended,
                  const SkippedKinds& skipped);

// 8 3 emptied the students file at `path`.
void TellCleared(Console& io, const char* path);
