/*
 * Locks a file, printing a line first if it must wait.
 */
#include "files/guard.h"

void LockOrWait(Console& io, os::File& file, text::Id waiting) {
  if (file.Lock(false) || !os::LastErrorIsBusy()) return;
  io.Line(waiting);
  io.out.Flush();
  file.Lock(true);
}
