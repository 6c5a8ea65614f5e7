// A set of student numbers: which numbers the students file already holds.
#pragma once

#include <cstddef>
#include <cstdint>

class IdSet {
 public:
  IdSet() = default;
  ~IdSet();
  IdSet(const IdSet&) = delete;
  IdSet& operator=(const IdSet&) = delete;

  // Adds `id`; *added tells whether it was new.  Returns false, with the set
  // unchanged, when memory for a larger table cannot be had.
  bool Insert(int32_t id, bool* added);

 private:
  // INT32_MIN marks a free slot; that number itself is kept in a flag.
  static constexpr int32_t kFree = INT32_MIN;

  bool Grow();

  int32_t* slots_ = nullptr;
  std::size_t capacity_ = 0;  // a power of two, or 0
  std::size_t count_ = 0;
  bool has_free_marker_ = false;
};
