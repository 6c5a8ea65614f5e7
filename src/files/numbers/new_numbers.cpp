/*
 * Finds the records to append by walking the list's numbers in ascending order beside the file's.
 * Those come from AddFromFile or the caller's `kept`, and Decide sorts them where needed; a list
 * that is not ascending is walked through sorted keys of number and position. The results in
 * marks_ and appended_ hold only once Decide has returned true.
 */
#include "files/numbers/new_numbers.h"

#include <cstring>

#include "base/bitmap.h"
#include "base/heap.h"
#include "base/radix.h"
#include "list/order.h"

namespace {

uint64_t* Zeroed(uint64_t bits) {
  // One bit more than asked for, so that an empty list also asks for memory and Decide can take
  // null as a refusal.
  const std::size_t words = bitmap::Words(bits + 1);
  auto* p = static_cast<uint64_t*>(heap::Allocate(words * sizeof(uint64_t)));
  if (p != nullptr) std::memset(p, 0, words * sizeof(uint64_t));
  return p;
}

}  // namespace

NewNumbers::~NewNumbers() {
  heap::Release(file_);
  heap::Release(marks_);
}

bool NewNumbers::AddFromFile(int32_t id) {
  if (count_ == capacity_) {
    std::size_t capacity = capacity_ == 0 ? expected_ + 16 : capacity_ * 2;
    auto* grown = static_cast<uint32_t*>(heap::Allocate(capacity * sizeof(uint32_t)));
    if (grown == nullptr) return false;
    if (count_ > 0) std::memcpy(grown, file_, count_ * sizeof(uint32_t));
    heap::Release(file_);
    file_ = grown;
    capacity_ = capacity;
  }
  file_[count_++] = Biased(id);
  return true;
}

// Sorted, with each number once, in place.  The append needs this memory,
// as it needs its own arrays: a refusal fails it and is told, like theirs.
bool NewNumbers::SortOnce(FileNumbers& file) {
  heap::Array<uint32_t> scratch(file.count);
  if (!scratch.ok()) return false;
  SortNumbers(file.numbers, scratch.data(), file.count);
  // `kept` never passes `i`, so packing in place overwrites nothing still unread: 2, 2, 5 becomes
  // 2, 5 with a count of 2.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < file.count; ++i) {
    if (kept == 0 || file.numbers[i] != file.numbers[kept - 1])
      file.numbers[kept++] = file.numbers[i];
  }
  file.count = kept;
  file.sorted = true;
  return true;
}

bool NewNumbers::Decide(const node* head, FileNumbers* kept) {
  std::size_t n = 0;
  const bool ascending = InAscendingOrder(head, &n);
  records_ = n;
  marks_ = Zeroed(n);
  if (marks_ == nullptr) return false;
  if (n == 0) return true;
  FileNumbers file{file_, count_, false};
  if (kept != nullptr) {
    // The list as it was loaded, number for number: nothing to append.
    if (!kept->sorted && SameNumbers(head, *kept)) return true;
    // This sorts the caller's own array, so a later append finds it sorted; the copy below must
    // come after it to get the reduced count.
    if (!kept->sorted && !SortOnce(*kept)) return false;
    file = *kept;
  } else {
    heap::Array<uint32_t> scratch(count_);
    if (!scratch.ok()) return false;
    SortNumbers(file_, scratch.data(), count_);
  }
  if (ascending) {
    DecideInOrder(head, file.numbers, file.count);
    return true;
  }
  return DecideBySorting(head, n, file.numbers, file.count);
}

bool NewNumbers::SameNumbers(const node* head, const FileNumbers& file) {
  std::size_t i = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++i) {
    if (i == file.count || Biased(r->id) != file.numbers[i]) return false;
  }
  return i == file.count;
}

void NewNumbers::DecideInOrder(const node* head, const uint32_t* sorted, std::size_t count) {
  // `f` only moves forward, which needs both sides ascending. File numbers 3, 5, 8 against a list
  // of 5, 6, 6, 9 mark positions 1 and 3.
  std::size_t f = 0;
  std::size_t pos = 0;
  // This 0 may equal a real number, so the test of `pos` below keeps a first record numbered 0
  // from passing as a repeat.
  int32_t previous = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++pos) {
    const uint32_t number = Biased(r->id);
    // Equal numbers are neighbours: the first of them decides.
    if (pos > 0 && r->id == previous) continue;
    previous = r->id;
    while (f < count && sorted[f] < number) ++f;
    if (f == count || sorted[f] != number) Mark(pos);
  }
}

bool NewNumbers::DecideBySorting(const node* head, std::size_t n, const uint32_t* sorted,
                                 std::size_t count) {
  heap::Array<uint64_t> keys(n);
  heap::Array<uint64_t> scratch(n);
  if (!keys.ok() || !scratch.ok()) return false;
  NumberKeys(head, keys.data());
  // Being stable, the sort leaves the earliest position first in a group. A list of 9, 4, 9
  // becomes 4 at 1, 9 at 0, 9 at 2; when the file holds just 4, only position 0 is marked.
  SortByUpperHalf(keys.data(), scratch.data(), n);
  std::size_t f = 0;
  for (std::size_t g = 0; g < n;) {
    const auto number = static_cast<uint32_t>(keys[g] >> 32);
    while (f < count && sorted[f] < number) ++f;
    if (f == count || sorted[f] != number) Mark(keys[g] & 0xFFFFFFFFu);
    while (g < n && keys[g] >> 32 == number) ++g;
  }
  return true;
}
