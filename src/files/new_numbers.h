// Which records of a list an append writes: the first record of each
// student number that the students file does not hold.
//
// The file's numbers and the list's go into one array of keys, the file's
// first, and one stable radix sort by number groups them: a group whose
// first key is the file's is not appended; otherwise its first key names
// the record to append.  Linear in the sizes, and without the cache misses
// of a hash table's probes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "list/node.h"

class NewNumbers {
 public:
  // Room for about `expected` keys; more are made room for as they come.
  explicit NewNumbers(std::size_t expected) : expected_(expected) {}
  ~NewNumbers();
  NewNumbers(const NewNumbers&) = delete;
  NewNumbers& operator=(const NewNumbers&) = delete;

  // A number the file holds; false when memory ran out.
  bool AddFromFile(int32_t id);
  // Decides for the list at `head`, after every number of the file; false
  // when memory ran out.
  bool Decide(const node* head);
  // Whether the record at position `pos` (from 0) is to be appended.
  bool Appends(std::size_t pos) const { return (marks_[pos / 64] >> (pos % 64)) & 1; }

 private:
  bool Add(uint64_t key);

  std::size_t expected_;
  uint64_t* keys_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  uint64_t* marks_ = nullptr;
};
