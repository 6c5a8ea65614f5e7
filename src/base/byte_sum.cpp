/*
 * Gathers the input into 32-byte steps however the calls cut it, so the same bytes give the same
 * sum; a shorter tail waits in pending_ until Add fills it or Value folds it in.
 */
#include "base/byte_sum.h"

#include <bit>
#include <cstring>

#include "base/mix.h"
#include "base/words.h"

namespace {

constexpr uint64_t kTimes = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPlus = 0xC2B2AE3D27D4EB4Full;

uint64_t Round(uint64_t lane, uint64_t word) { return std::rotl(lane + word * kPlus, 31) * kTimes; }

}  // namespace

void ByteSum::Step(const char* p) {
  for (std::size_t i = 0; i < 4; ++i) lane_[i] = Round(lane_[i], words::Load8(p + 8 * i));
}

void ByteSum::Add(const char* p, std::size_t n) {
  total_ += n;
  if (pending_bytes_ > 0) {
    // With 30 bytes pending and n = 5, take is 2 and the other 3 go on below.
    const std::size_t take = n < kStep - pending_bytes_ ? n : kStep - pending_bytes_;
    std::memcpy(pending_ + pending_bytes_, p, take);
    pending_bytes_ += take;
    p += take;
    n -= take;
    if (pending_bytes_ < kStep) return;
    Step(pending_);
    pending_bytes_ = 0;
  }
  for (; n >= kStep; p += kStep, n -= kStep) Step(p);
  std::memcpy(pending_, p, n);
  pending_bytes_ = n;
}

// Changes no state, so more bytes may be added afterwards.
uint64_t ByteSum::Value() const {
  uint64_t h = std::rotl(lane_[0], 1) + std::rotl(lane_[1], 7) + std::rotl(lane_[2], 12) +
               std::rotl(lane_[3], 18);
  h = Mix64(h ^ total_);
  for (std::size_t i = 0; i < pending_bytes_; ++i) {
    h = Mix64(h ^ (uint64_t{static_cast<unsigned char>(pending_[i])} << (8 * (i % 8))) ^ i);
  }
  return h;
}
