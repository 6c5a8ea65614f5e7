// What the students file holds of the list, as the session last saw it: the
// records it loaded from the file, or those an append left the file holding
// as they are.  For the person at the terminal, who is told before a quit
// loses a record typed or corrected since, by its number, as vim and nano
// ask before they quit a changed buffer.
//
// Kept as the records' hashes (list/digest.h), 8 bytes a record, taken as
// spare memory: without it only their sum is kept, which still tells a
// change, and names none.  Nothing is kept for a session without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/students/skipped_rows.h"
#include "list/node.h"

class SavedRecords {
 public:
  SavedRecords() = default;
  ~SavedRecords();
  SavedRecords(const SavedRecords&) = delete;
  SavedRecords& operator=(const SavedRecords&) = delete;

  // The file holds the list at `head` as it is: it was loaded, or saved whole.
  void Take(const node* head);
  // The file holds what `skipped` says of the list at `head` (an append that
  // wrote or found some of its records, not others).
  void Take(const node* head, const SkippedRows& skipped);
  // The file holds none of them: it was emptied.
  void Clear() { Take(nullptr); }

  // What a quit would lose of the list at `head`.
  struct Unsaved {
    bool any = false;              // the list is not what the file holds
    bool named = false;            // the counts and numbers below are known
    std::size_t records = 0;       // records of the list the file does not hold
    int32_t first[3] = {0, 0, 0};  // the numbers of the first of them, in list order
    std::size_t gone = 0;          // records the file holds that the list no longer has
  };
  Unsaved Compare(const node* head) const;
  // Only whether the list at `head` is not what the file holds.
  bool Changed(const node* head) const;

 private:
  // Keeps the hashes of the records of `head` for which `held` says so.
  template <typename Held>
  void Keep(const node* head, Held held);

  uint64_t sum_ = 0;            // of the hashes of what the file holds
  uint64_t* hashes_ = nullptr;  // those hashes, in list order; null: only the sum
  std::size_t count_ = 0;
};
