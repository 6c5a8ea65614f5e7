// The program's one source of heap memory for records and scratch buffers.
//
// Everything the list, the sort and the file commands take from the heap
// comes from here.  Each request whose refusal the user must be told of is
// counted by the seam at the end, a record of the arena included (Refused),
// so that a test can make any single one fail and check that the program
// reports it and loses nothing; what only saves time (AllocateSpare) and the
// arena's blocks, whose records are counted instead, are not.
#pragma once

#include <cstddef>

namespace heap {

// Returns `bytes` of uninitialised memory, or nullptr when none is to be had.
// Never throws.
void* Allocate(std::size_t bytes);

// Gives back memory from Allocate or AllocateSpare; nullptr is allowed and
// ignored.
void Release(void* p);

// Like Allocate, for what only saves time (numbers kept for a later
// command): its refusal costs nothing but that time and is never reported,
// so the seam below does not count it.
void* AllocateSpare(std::size_t bytes);

// `bytes` aligned to `alignment` (a power of two), for the record arena; not
// counted by the seam below, which counts the records instead (Refused).
void* AllocateAligned(std::size_t alignment, std::size_t bytes);
void ReleaseAligned(void* p);

// Counts one request for memory and tells whether the seam refuses it; the
// record arena asks this for every record it hands out.
bool Refused();

// Test seam: the n-th call of Allocate from now (1 = the next one) returns
// nullptr; n <= 0 switches failing off.  Allocations() counts every call
// since start, failed ones included.
void FailNth(long n);
long Allocations();

}  // namespace heap

namespace heap {

// An array of `n` trivially copyable T from Allocate (AllocateSpare when
// `spare`), released with the array.  Check ok() before use: the heap may
// have had nothing to give.
template <typename T>
class Array {
 public:
  // T may be a pointer (an array of records).
  explicit Array(std::size_t n, bool spare = false)
      : p_(static_cast<T*>(Get(n * sizeof(T), spare))) {}  // NOLINT(bugprone-sizeof-expression)
  ~Array() { Release(p_); }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  bool ok() const { return p_ != nullptr; }
  T* data() { return p_; }
  T& operator[](std::size_t i) { return p_[i]; }

 private:
  static void* Get(std::size_t bytes, bool spare) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    if (bytes == 0) bytes = sizeof(T);
    return spare ? AllocateSpare(bytes) : Allocate(bytes);
  }
  T* p_;
};

}  // namespace heap
