// What every file command does around its changes: it waits its turn on the
// file's lock, and it is not ended from outside while the file is changing.
#pragma once

#include "console/console.h"
#include "os/os.h"
#include "text/catalog.h"

// Hang-up, interrupt, termination and quit wait while this lives, then take
// effect.
class HeldSignals {
 public:
  HeldSignals() { os::HoldSignals(); }
  ~HeldSignals() { os::ReleaseSignals(); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

// Takes the exclusive lock on `file`.  When another session holds it, writes
// `waiting` as a line and waits.  Where the system cannot lock the file, the
// command goes on without: false then.
bool LockOrWait(Console& io, os::File& file, text::Id waiting);
