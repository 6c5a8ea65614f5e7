// The state of the main menu loop, shared with the commands it runs.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "files/students_file.h"
#include "list/node.h"
#include "menu/saved_records.h"

struct Session {
  explicit Session(Console& console) : io(console) {}

  Console& io;
  // Where the session's records come from, for as long as it runs; declared
  // before the list, which goes first.
  RecordArena records;
  ArenaInUse records_in_use{records};
  node* head = nullptr;  // the current list; owned by the session
  int32_t m1 = 0;        // main-menu choice
  int32_t m2 = 0;        // submenu choice, one for every submenu
  bool quit = false;     // choice 0 was made
  // The 0 before was a quit that would have lost records, asked about: a
  // second one at once ends the program.
  bool quit_asked = false;
  // What the students file holds of the list: none of it at the start,
  // nothing once 8 3 has emptied it.  Kept only while someone reads status
  // lines.
  SavedRecords saved;
  // What the file commands remember of the students file, its kept numbers
  // the ones in use while the session runs.
  FileMemory files;
  KeptInUse kept_in_use{files.kept};
};

// A command of a menu: runs on the session and writes its own dialog.
using Command = void (*)(Session&);
