// The records of a list that an append does not write, told apart for the
// person at the terminal, as git's status tells what is and is not saved:
// those whose row the file holds already, those whose number the file holds
// with another record (a corrected score), and those whose number an
// earlier record of the list has (a number typed twice).  The append writes
// one row for each number, the first record's; only the first kind is
// saved by it.
//
// Sorting them out reads the whole file once more, which only a session
// with someone to tell pays for, and takes its memory as spare: without it
// nothing is known, and the list counts as not saved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bitmap.h"
#include "base/heap.h"
#include "files/numbers/new_numbers.h"
#include "files/status/file_status.h"
#include "list/node.h"
#include "os/os.h"

class SkippedRows {
 public:
  SkippedRows() = default;
  ~SkippedRows() { heap::Release(held_); }
  SkippedRows(const SkippedRows&) = delete;
  SkippedRows& operator=(const SkippedRows&) = delete;

  // Sorts out the records of the list at `head` that `numbers` does not
  // append, against the rows of the file `f`, read from
  // its start.  False when memory ran out or the file did not read whole.
  bool Classify(os::File& f, const node* head, const NewNumbers& numbers);

  // Asks for them to be sorted out even where no status line is read: the
  // command line's import names them in its own line.
  void Want() { wanted_ = true; }
  bool wanted() const { return wanted_; }

  // The append skips none: it writes every record of the list.
  void HoldAll() {
    all_ = true;
    kinds_.known = true;
  }

  // Whether Classify sorted them out, or none were skipped.
  bool known() const { return all_ || held_ != nullptr; }
  // Once known: whether the file holds the record at position `pos` as it
  // is, when the append has written its rows.
  bool Held(std::size_t pos) const { return all_ || bitmap::Test(held_, pos); }

  // What Classify found, for the status line.
  const SkippedKinds& kinds() const { return kinds_; }

 private:
  SkippedKinds kinds_;
  uint64_t* held_ = nullptr;  // a bit by position, from AllocateSpare
  bool all_ = false;
  bool wanted_ = false;
};
