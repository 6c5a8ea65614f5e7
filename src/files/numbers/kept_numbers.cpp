#include "files/numbers/kept_numbers.h"

#include <cstring>

#include "base/heap.h"
#include "base/radix.h"
#include "list/row.h"

namespace known {
namespace {

struct State {
  uint32_t* numbers = nullptr;  // biased
  std::size_t count = 0;
  std::size_t capacity = 0;
  bool noting = false;
  bool kept = false;
  bool sorted = false;
  Encoding encoding = Encoding::kGbk;
  os::Info stamp;
};
State state;

bool SameStamp(const os::Info& a, const os::Info& b) {
  return a.regular && b.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

bool Grow(std::size_t capacity) {
  auto* grown = static_cast<uint32_t*>(heap::AllocateSpare(capacity * sizeof(uint32_t)));
  if (grown == nullptr) return false;
  if (state.count > 0) std::memcpy(grown, state.numbers, state.count * sizeof(uint32_t));
  heap::Release(state.numbers);
  state.numbers = grown;
  state.capacity = capacity;
  return true;
}

// Sorted, with each number once, in place.
bool SortInPlace() {
  // The append needs this memory, as it needs its own arrays: a refusal
  // fails it and is told, like theirs.
  heap::Array<uint32_t> scratch(state.count);
  if (!scratch.ok()) return false;
  SortNumbers(state.numbers, scratch.data(), state.count);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < state.count; ++i) {
    if (kept == 0 || state.numbers[i] != state.numbers[kept - 1])
      state.numbers[kept++] = state.numbers[i];
  }
  state.count = kept;
  state.sorted = true;
  return true;
}

}  // namespace

void Forget() {
  heap::Release(state.numbers);
  state = State{};
}

void Start(uint64_t file_bytes) {
  Forget();
  // A file of rows as the program writes them, the shortest, fills its
  // first array exactly; a file edited by hand grows it.
  state.noting = Grow(static_cast<std::size_t>(file_bytes / kRowBytes) + 16);
}

void Note(int32_t id) {
  if (!state.noting) return;
  if (state.count == state.capacity && !Grow(2 * state.capacity)) {
    Forget();
    return;
  }
  state.numbers[state.count++] = Biased(id);
}

namespace {

// How close to the load a change may come for its stamps not to tell it
// from a later one: a coarse clock's tick where they show parts of a second,
// and FAT's two seconds where they show none.
uint64_t Resolution(const os::Info& file) {
  const uint64_t second = os::StampUnitsPerSecond();
  const bool whole_seconds = file.modified % second == 0 && file.changed % second == 0;
  return whole_seconds ? 2 * second : second / 50;
}

}  // namespace

void Keep(const os::Info& before, const os::Info& after, Encoding encoding, uint64_t load) {
  const uint64_t newest = after.changed > after.modified ? after.changed : after.modified;
  if (!state.noting || !SameStamp(before, after) || load <= newest ||
      load - newest <= Resolution(after)) {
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
  *out = Numbers{state.numbers, state.count, state.sorted, state.encoding};
  return true;
}

bool Sort(Numbers* out) {
  if (!state.sorted && !SortInPlace()) {
    Forget();
    return false;
  }
  *out = Numbers{state.numbers, state.count, state.sorted, state.encoding};
  return true;
}

}  // namespace known
