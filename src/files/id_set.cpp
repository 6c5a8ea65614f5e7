/*
 * Keeps the numbers in an open-addressed table with linear probing. Insert walks from a number's
 * slot to that number or to a free slot, and Grow rehashes everything into a table twice as large.
 */
#include "files/id_set.h"

#include "base/heap.h"

namespace {

// Fibonacci hashing: student numbers are often consecutive, and the golden
// ratio spreads them over the table.
std::size_t Slot(int32_t id, std::size_t capacity) {
  uint64_t h = static_cast<uint32_t>(id) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (capacity - 1);
}

}  // namespace

IdSet::~IdSet() { heap::Release(slots_); }

bool IdSet::Grow() {
  std::size_t capacity = capacity_ == 0 ? 1024 : capacity_ * 2;
  auto* slots = static_cast<int32_t*>(heap::Allocate(capacity * sizeof(int32_t)));
  // The old table stays in place until the new one is filled, so a refusal here loses nothing.
  if (slots == nullptr) return false;
  for (std::size_t i = 0; i < capacity; ++i) slots[i] = kFree;
  for (std::size_t i = 0; i < capacity_; ++i) {
    if (slots_[i] == kFree) continue;
    std::size_t j = Slot(slots_[i], capacity);
    while (slots[j] != kFree) j = (j + 1) & (capacity - 1);
    slots[j] = slots_[i];
  }
  heap::Release(slots_);
  slots_ = slots;
  capacity_ = capacity;
  return true;
}

bool IdSet::Insert(int32_t id, bool* added) {
  if (id == kFree) {
    *added = !has_free_marker_;
    has_free_marker_ = true;
    return true;
  }
  // At most half full, so every probe ends at a free slot: with 1024 slots, the 513th number grows
  // the table first.
  if (2 * (count_ + 1) > capacity_ && !Grow()) return false;
  std::size_t j = Slot(id, capacity_);
  for (; slots_[j] != kFree; j = (j + 1) & (capacity_ - 1)) {
    if (slots_[j] == id) {
      *added = false;
      return true;
    }
  }
  slots_[j] = id;
  ++count_;
  *added = true;
  return true;
}
