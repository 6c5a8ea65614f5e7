#include "files/students/kept_numbers.h"

#include <cstring>

#include "base/heap.h"
#include "base/radix.h"
#include "list/row.h"

namespace {

KeptNumbers* in_use = nullptr;

bool SameStamp(const os::Info& a, const os::Info& b) {
  return a.regular && b.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

// How close to the load a change may come for its stamps not to tell it
// from a later one: a coarse clock's tick where they show parts of a second,
// and FAT's two seconds where they show none.
uint64_t Resolution(const os::Info& file) {
  const uint64_t second = os::StampUnitsPerSecond();
  const bool whole_seconds = file.modified % second == 0 && file.changed % second == 0;
  return whole_seconds ? 2 * second : second / 50;
}

}  // namespace

KeptNumbers& Kept() {
  if (in_use == nullptr) {
    // Never destroyed: a process without a session keeps its numbers to
    // the end, and the heap takes them back then.
    static KeptNumbers& process = *new KeptNumbers;
    in_use = &process;
  }
  return *in_use;
}

KeptInUse::KeptInUse(KeptNumbers& numbers) : before_(in_use) { in_use = &numbers; }
KeptInUse::~KeptInUse() { in_use = before_; }

bool KeptNumbers::Grow(std::size_t capacity) {
  auto* grown = static_cast<uint32_t*>(heap::AllocateSpare(capacity * sizeof(uint32_t)));
  if (grown == nullptr) return false;
  if (numbers_.count > 0) std::memcpy(grown, numbers_.numbers, numbers_.count * sizeof(uint32_t));
  heap::Release(numbers_.numbers);
  numbers_.numbers = grown;
  capacity_ = capacity;
  return true;
}

void KeptNumbers::Forget() {
  heap::Release(numbers_.numbers);
  numbers_ = FileNumbers{};
  capacity_ = 0;
  noting_ = false;
  kept_ = false;
  encoding_ = Encoding::kGbk;
  stamp_ = os::Info{};
}

void KeptNumbers::Start(uint64_t file_bytes) {
  Forget();
  // A file of rows as the program writes them, the shortest, fills its
  // first array exactly; a file edited by hand grows it.
  noting_ = Grow(static_cast<std::size_t>(file_bytes / kRowBytes) + 16);
}

void KeptNumbers::Note(int32_t id) {
  if (!noting_) return;
  if (numbers_.count == capacity_ && !Grow(2 * capacity_)) {
    Forget();
    return;
  }
  numbers_.numbers[numbers_.count++] = Biased(id);
}

void KeptNumbers::Keep(const os::Info& before, const os::Info& after, Encoding encoding,
                       uint64_t load) {
  const uint64_t newest = after.changed > after.modified ? after.changed : after.modified;
  if (!noting_ || !SameStamp(before, after) || load <= newest ||
      load - newest <= Resolution(after)) {
    Forget();
    return;
  }
  noting_ = false;
  kept_ = true;
  encoding_ = encoding;
  stamp_ = after;
}

FileNumbers* KeptNumbers::Lookup(const os::Info& stamp, Encoding* encoding) {
  if (!kept_ || !SameStamp(stamp_, stamp)) return nullptr;
  *encoding = encoding_;
  return &numbers_;
}
