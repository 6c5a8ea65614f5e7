// The record that holds each student number first, in list order, while a
// list is built: what the person typing is told when a number comes again
// (which of its records an append writes), found in a table of the numbers
// so far instead of a walk of the list for each record, since someone may
// paste thousands of lines.
//
// The table only saves that walk, so its memory is spare (heap::AllocateSpare):
// when the heap refuses it, the table forgets everything and finds nothing
// from then on, and the build says no such line.
#pragma once

#include <cstddef>

#include "list/node.h"

class Holders {
 public:
  Holders() = default;
  ~Holders();
  Holders(const Holders&) = delete;
  Holders& operator=(const Holders&) = delete;

  // `r` was just linked into the list, in front of every record of the build
  // (head insertion) or behind them: returns the record that held its number
  // first until now, or nullptr when none did (or the table gave up).  `r`
  // holds it first from now on when it went in front or no record did.
  const node* Note(const node* r, bool in_front);

 private:
  bool Grow();
  // The slot of `id`: its holder's, or the empty one where it would go.
  std::size_t SlotOf(int32_t id) const;

  const node** slots_ = nullptr;  // a holder or nullptr in each
  std::size_t capacity_ = 0;      // a power of two, or 0
  std::size_t count_ = 0;
  bool gave_up_ = false;
};
