// Reading a record typed at the keyboard.
#pragma once

#include "console/console.h"
#include "list/node.h"

enum class EntryResult {
  kOk,
  kRefused,  // an item did not read: the reason was written, the rest of its line dropped
  kEnd,      // the input ended; `ended` is set
};

// Reads name, sex, age and score into `r`, in that order, as "%s %d%d%f"
// reads them.  On anything but kOk the record is to be thrown away.
EntryResult ReadRecordRest(Console& io, node* r);

// The same, with the student number first: "%d %s %d%d%f".
EntryResult ReadRecord(Console& io, node* r);
