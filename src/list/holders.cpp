/*
 * A hash table with linear probing that maps each number to its first holder. Note grows the table
 * if needed, then finds and updates the slot in one probe. It owns the slot array but not the
 * records, which must stay alive because probes read their `id`.
 */
#include "list/holders.h"

#include <cstdint>

#include "base/heap.h"
#include "base/mix.h"

Holders::~Holders() { heap::Release(slots_); }

std::size_t Holders::SlotOf(int32_t id) const {
  const std::size_t mask = capacity_ - 1;
  std::size_t at = static_cast<std::size_t>(Mix64(static_cast<uint32_t>(id))) & mask;
  while (slots_[at] != nullptr && slots_[at]->id != id) at = (at + 1) & mask;
  return at;
}

bool Holders::Grow() {
  // With 32 numbers held in 64 slots, the next Note doubles to 128, even for a repeated number.
  const std::size_t capacity = capacity_ == 0 ? 64 : 2 * capacity_;
  // An array of pointers to records, which is what is meant.
  // NOLINTNEXTLINE(bugprone-sizeof-expression)
  auto* grown = static_cast<const node**>(heap::AllocateSpare(capacity * sizeof(const node*)));
  if (grown == nullptr) return false;
  for (std::size_t i = 0; i < capacity; ++i) grown[i] = nullptr;
  const node** old = slots_;
  const std::size_t old_capacity = capacity_;
  slots_ = grown;
  capacity_ = capacity;
  for (std::size_t i = 0; i < old_capacity; ++i) {
    // SlotOf already probes the new array here, so `slots_` and `capacity_` must be switched
    // first.
    if (old[i] != nullptr) slots_[SlotOf(old[i]->id)] = old[i];
  }
  heap::Release(old);
  return true;
}

const node* Holders::Note(const node* r, bool in_front) {
  if (gave_up_) return nullptr;
  // At most half full, so that a probe ends soon.
  if (2 * (count_ + 1) > capacity_ && !Grow()) {
    heap::Release(slots_);
    // Keeps the destructor from releasing the array again.
    slots_ = nullptr;
    gave_up_ = true;
    return nullptr;
  }
  const node** slot = &slots_[SlotOf(r->id)];
  const node* before = *slot;
  if (before == nullptr) ++count_;
  if (before == nullptr || in_front) *slot = r;
  return before;
}
