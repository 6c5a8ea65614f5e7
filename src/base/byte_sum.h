// A checksum of a stream of bytes, fed in pieces of any size: what a file
// system gives back is compared with what was written by it.
//
// Four independent lanes of 8 bytes each take 32 bytes a step, so that the
// multiplications overlap: a million rows (44 MB) in a few milliseconds.
// Not a defence against anyone who chooses the bytes, only against a file
// system that returns other ones.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSum {
 public:
  void Add(const char* p, std::size_t n);
  // The sum of every byte added so far, and of how many there were.
  uint64_t Value() const;

 private:
  static constexpr std::size_t kStep = 32;
  void Step(const char* p);

  uint64_t lane_[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                       0x85EBCA77C2B2AE63ull};
  char pending_[kStep];
  std::size_t pending_bytes_ = 0;
  uint64_t total_ = 0;
};
