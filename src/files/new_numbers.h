// Which records of a list an append writes: the first record of each
// student number that the students file does not hold.
//
// Student numbers are usually close together.  When the numbers of the file
// and of the list span a range small next to their count, a bitmap over the
// range answers: the file's numbers set their bits, and each list record
// whose bit is still clear is appended and sets it.  Otherwise the file's
// numbers and the list's go into one array of keys, the file's first, and one
// stable radix sort by number groups them: a group whose first key is the
// file's is not appended, else its first key names the record to append.
// Linear either way, without the cache misses of a hash table's probes.
// Numbers kept from an earlier reading of the file (known_numbers.h) are
// tested against, in place of the file's numbers added one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/known_numbers.h"
#include "list/node.h"

class NewNumbers {
 public:
  // Room for about `expected` numbers of the file; more as they come.
  explicit NewNumbers(std::size_t expected) : expected_(expected) {}
  ~NewNumbers();
  NewNumbers(const NewNumbers&) = delete;
  NewNumbers& operator=(const NewNumbers&) = delete;

  // A number the file holds; false when memory ran out.
  bool AddFromFile(int32_t id);
  // Forgets the numbers added, for a reading of the file from its start.
  void ForgetFileNumbers() { count_ = 0; }
  // Decides for the list at `head`, after every number of the file, or with
  // `kept`, the file's numbers kept from an earlier reading, in place of
  // AddFromFile; false when memory ran out.
  bool Decide(const node* head, const known::Numbers* kept = nullptr);
  // Whether the record at position `pos` (from 0) is to be appended.
  bool Appends(std::size_t pos) const { return (marks_[pos / 64] >> (pos % 64)) & 1; }
  // How many records are to be appended.
  std::size_t appended() const { return appended_; }

 private:
  bool DecideByBitmap(const node* head, uint32_t low, uint64_t span, const known::Numbers* kept);
  bool DecideBySorting(const node* head, std::size_t n, const known::Numbers* kept);
  void Mark(uint64_t pos) {
    marks_[pos / 64] |= uint64_t{1} << (pos % 64);
    ++appended_;
  }

  std::size_t expected_;
  uint32_t* file_ = nullptr;  // the file's numbers, biased to unsigned order
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  uint64_t* marks_ = nullptr;
  std::size_t appended_ = 0;
};
