// Which records of a list an append writes: the first record of each
// student number that the students file does not hold.
//
// The list's numbers, with their positions, are radix-sorted stably by
// number (unless the list is in order already) and walked beside the file's
// numbers in ascending order: a group of equal numbers that the file lacks
// appends its first record.  Linear, without the cache misses of a hash
// table's probes.  The file's numbers come one by one from a reading of the
// file, or from an earlier reading (files/students/kept_numbers.h); a list
// whose numbers are those of that reading, in its order, appends nothing
// without a sort.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bitmap.h"
#include "list/node.h"

// Numbers of the file, biased (radix.h), kept from an earlier reading: in
// file order, as the reading met them, until an append sorts them in
// ascending order, each once, in place.
struct FileNumbers {
  uint32_t* numbers = nullptr;
  std::size_t count = 0;
  bool sorted = false;
};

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
  // Memory refused for the sort of `kept` leaves them as they were.
  bool Decide(const node* head, FileNumbers* kept = nullptr);
  // Whether the record at position `pos` (from 0) is to be appended.
  bool Appends(std::size_t pos) const { return bitmap::Test(marks_, pos); }
  // How many records are to be appended.
  std::size_t appended() const { return appended_; }
  // How many records the list has, as Decide counted them.
  std::size_t records() const { return records_; }

 private:
  static bool SameNumbers(const node* head, const FileNumbers& file);
  static bool SortOnce(FileNumbers& file);
  void DecideInOrder(const node* head, const uint32_t* sorted, std::size_t count);
  bool DecideBySorting(const node* head, std::size_t n, const uint32_t* sorted, std::size_t count);
  void Mark(uint64_t pos) {
    bitmap::Set(marks_, pos);
    ++appended_;
  }

  std::size_t expected_;
  uint32_t* file_ = nullptr;  // the file's numbers, biased to unsigned order
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  uint64_t* marks_ = nullptr;
  std::size_t appended_ = 0;
  std::size_t records_ = 0;
};
