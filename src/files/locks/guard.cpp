/*
 * Tries without blocking first, so only a busy lock announces waiting.
 */
#include "files/locks/guard.h"

bool LockOrWait(Console& io, os::File& file, text::Id waiting) {
  if (file.Lock(false)) return true;
  if (!os::LastErrorIsBusy()) return false;
  io.Line(waiting);
  // Shown before Lock blocks.
  io.out.Flush();
  return file.Lock(true);
}
