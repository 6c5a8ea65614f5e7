#include "files/new_numbers.h"

#include <cstring>

#include "base/heap.h"
#include "base/radix.h"

namespace {
// The lower half of a file's key: after every list position.
constexpr uint64_t kFromFile = 0xFFFFFFFFu;
}  // namespace

NewNumbers::~NewNumbers() {
  heap::Release(keys_);
  heap::Release(marks_);
}

bool NewNumbers::Add(uint64_t key) {
  if (count_ == capacity_) {
    std::size_t capacity = capacity_ == 0 ? expected_ + 16 : capacity_ * 2;
    auto* keys = static_cast<uint64_t*>(heap::Allocate(capacity * sizeof(uint64_t)));
    if (keys == nullptr) return false;
    if (count_ > 0) std::memcpy(keys, keys_, count_ * sizeof(uint64_t));
    heap::Release(keys_);
    keys_ = keys;
    capacity_ = capacity;
  }
  keys_[count_++] = key;
  return true;
}

bool NewNumbers::AddFromFile(int32_t id) { return Add(uint64_t{Biased(id)} << 32 | kFromFile); }

bool NewNumbers::Decide(const node* head) {
  std::size_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++n) {
    if (!Add(uint64_t{Biased(r->id)} << 32 | n)) return false;
  }
  marks_ = static_cast<uint64_t*>(heap::Allocate((n / 64 + 1) * sizeof(uint64_t)));
  heap::Array<uint64_t> scratch(count_);
  if (marks_ == nullptr || !scratch.ok()) return false;
  std::memset(marks_, 0, (n / 64 + 1) * sizeof(uint64_t));
  SortByUpperHalf(keys_, scratch.data(), count_);
  for (std::size_t g = 0; g < count_;) {
    const uint64_t number = keys_[g] >> 32;
    const uint64_t first = keys_[g] & 0xFFFFFFFFu;
    if (first != kFromFile) marks_[first / 64] |= uint64_t{1} << (first % 64);
    while (g < count_ && keys_[g] >> 32 == number) ++g;
  }
  return true;
}
