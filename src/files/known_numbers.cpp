#include "files/known_numbers.h"

#include <algorithm>
#include <cstring>

#include "base/heap.h"
#include "base/radix.h"

namespace known {
namespace {

// The widest bitmap a reading grows to: 16 MiB.
constexpr uint64_t kMostBits = uint64_t{1} << 27;

struct State {
  uint64_t* bits = nullptr;
  uint64_t low = 0;   // a multiple of 64
  uint64_t span = 0;  // a multiple of 64
  bool noting = false;
  bool kept = false;
  Encoding encoding = Encoding::kGbk;
  os::Info stamp;
};
State state;

bool SameStamp(const os::Info& a, const os::Info& b) {
  return a.regular && b.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

// Widens the bitmap to cover bit `b`, by its whole width again on the side
// that grows, so that numbers in any order cost few copies.
bool Cover(uint64_t b) {
  const uint64_t low = state.bits != nullptr ? state.low : b & ~uint64_t{63};
  const uint64_t high = state.bits != nullptr ? state.low + state.span : low;
  uint64_t new_low = std::min(low, b & ~uint64_t{63});
  uint64_t new_high = std::max(high, (b | 63) + 1);
  const uint64_t extra = std::max<uint64_t>(new_high - new_low, 1 << 16) & ~uint64_t{63};
  if (new_low < low) new_low = new_low > extra ? new_low - extra : 0;
  if (new_high > high) new_high = std::min(new_high + extra, uint64_t{1} << 32);
  const uint64_t span = new_high - new_low;
  if (span > kMostBits) return false;
  auto* bits = static_cast<uint64_t*>(heap::AllocateSpare(static_cast<std::size_t>(span / 8)));
  if (bits == nullptr) return false;
  std::memset(bits, 0, static_cast<std::size_t>(span / 8));
  if (state.bits != nullptr) {
    std::memcpy(bits + (low - new_low) / 64, state.bits, static_cast<std::size_t>(state.span / 8));
  }
  heap::Release(state.bits);
  state.bits = bits;
  state.low = new_low;
  state.span = span;
  return true;
}

}  // namespace

void Forget() {
  heap::Release(state.bits);
  state = State{};
}

void Start() {
  Forget();
  state.noting = true;
}

void Note(int32_t id) {
  if (!state.noting) return;
  const uint64_t b = Biased(id);
  if (state.bits == nullptr || b < state.low || b - state.low >= state.span) {
    if (!Cover(b)) {
      Forget();
      return;
    }
  }
  const uint64_t i = b - state.low;
  state.bits[i / 64] |= uint64_t{1} << (i % 64);
}

void Keep(const os::Info& before, const os::Info& after, std::size_t rows, Encoding encoding) {
  // A byte a number at most, beside the records' 48, and 16 KiB.
  if (!state.noting || state.bits == nullptr || state.span / 8 > uint64_t{rows} + (1 << 14) ||
      !SameStamp(before, after)) {
    Forget();
    return;
  }
  state.noting = false;
  state.kept = true;
  state.encoding = encoding;
  state.stamp = after;
}

bool Lookup(const os::Info& stamp, Numbers* out) {
  if (!state.kept || !SameStamp(state.stamp, stamp)) return false;
  *out = Numbers{state.bits, static_cast<uint32_t>(state.low), state.span, state.encoding};
  return true;
}

}  // namespace known
