// The state of the main menu loop, shared with the commands it runs.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "list/node.h"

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
  // The records the list held when it was last loaded, or saved with 8 2
  // (list/digest.h); the empty list's at the start and once 8 3 has emptied
  // the file.  Kept only while someone reads status lines.
  uint64_t saved_records = 0;
};

// A command of a menu: runs on the session and writes its own dialog.
using Command = void (*)(Session&);
