/*
 * Gathers the students file's numbers, then marks in a bitmap the positions of the list records to
 * append. Decide measures the range the gathered and list numbers span and hands over to a bitmap
 * pass or a radix sort, which share marks_ and appended_. Their answers hold only once Decide has
 * returned true.
 */
#include "files/new_numbers.h"

#include <algorithm>
#include <cstring>

#include "base/heap.h"
#include "base/radix.h"

namespace {

// The lower half of a file's key: after every list position.
constexpr uint64_t kFromFile = 0xFFFFFFFFu;
// The largest bitmap worth its memory: 16 MiB, or 16 bits a number.
constexpr uint64_t kMostBits = uint64_t{1} << 27;

bool Test(const uint64_t* bits, uint64_t i) { return (bits[i / 64] >> (i % 64)) & 1; }
void Set(uint64_t* bits, uint64_t i) { bits[i / 64] |= uint64_t{1} << (i % 64); }

uint64_t* Zeroed(uint64_t bits) {
  const std::size_t words = static_cast<std::size_t>(bits / 64 + 1);
  auto* p = static_cast<uint64_t*>(heap::Allocate(words * sizeof(uint64_t)));
  if (p != nullptr) std::memset(p, 0, words * sizeof(uint64_t));
  return p;
}

// Whether `number` (biased) is among the numbers kept from an earlier
// reading of the file; none are when there is no such reading.
bool InKept(const known::Numbers* kept, uint32_t number) {
  // A number below `low` would wrap in the subtraction; the test against `span` keeps the read
  // inside the kept bitmap.
  if (kept == nullptr || number < kept->low) return false;
  const uint64_t b = uint64_t{number} - kept->low;
  return b < kept->span && Test(kept->bits, b);
}

}  // namespace

NewNumbers::~NewNumbers() {
  heap::Release(file_);
  heap::Release(marks_);
}

bool NewNumbers::AddFromFile(int32_t id) {
  // The old array goes only after the copy, so a refusal leaves the gathered numbers intact. The
  // extra 16 keep the first capacity above zero, so that doubling works.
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

bool NewNumbers::Decide(const node* head, const known::Numbers* kept) {
  std::size_t n = 0;
  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++n) {
    low = std::min(low, Biased(r->id));
    high = std::max(high, Biased(r->id));
  }
  marks_ = Zeroed(n);
  if (marks_ == nullptr) return false;
  // Leaves before the range is used: with no numbers at all, low is still UINT32_MAX and high 0.
  if (n == 0) return true;
  for (std::size_t i = 0; i < count_; ++i) {
    low = std::min(low, file_[i]);
    high = std::max(high, file_[i]);
  }
  // Needs 64 bits, as the full range spans 2^32. With 100 file numbers and 20 records, up to 16 *
  // 120 + 4096 = 6016 bits go by bitmap.
  const uint64_t span = uint64_t{high} - low + 1;
  if (span <= kMostBits && span <= 16 * (uint64_t{count_} + n) + 4096) {
    return DecideByBitmap(head, low, span, kept);
  }
  return DecideBySorting(head, n, kept);
}

bool NewNumbers::DecideByBitmap(const node* head, uint32_t low, uint64_t span,
                                const known::Numbers* kept) {
  uint64_t* seen = Zeroed(span);
  if (seen == nullptr) return false;
  for (std::size_t i = 0; i < count_; ++i) Set(seen, file_[i] - low);
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++pos) {
    const uint32_t number = Biased(r->id);
    // A set bit is a file number or an earlier record's, so a repeated number is marked once.
    if (Test(seen, number - low) || InKept(kept, number)) continue;
    Set(seen, number - low);
    Mark(pos);
  }
  heap::Release(seen);
  return true;
}

bool NewNumbers::DecideBySorting(const node* head, std::size_t n, const known::Numbers* kept) {
  const std::size_t total = count_ + n;
  heap::Array<uint64_t> keys(total);
  heap::Array<uint64_t> scratch(total);
  if (!keys.ok() || !scratch.ok()) return false;
  std::size_t k = 0;
  // File keys go in first, and the stable sort keeps them ahead of equal list numbers. With 7 in
  // the file and a list of 9, 7, 9, group 7 opens with kFromFile and is skipped; group 9 opens
  // with position 0, which is marked.
  for (std::size_t i = 0; i < count_; ++i) keys[k++] = uint64_t{file_[i]} << 32 | kFromFile;
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next)
    keys[k++] = uint64_t{Biased(r->id)} << 32 | pos++;
  SortByUpperHalf(keys.data(), scratch.data(), total);
  for (std::size_t g = 0; g < total;) {
    const auto number = static_cast<uint32_t>(keys[g] >> 32);
    const uint64_t first = keys[g] & 0xFFFFFFFFu;
    if (first != kFromFile && !InKept(kept, number)) Mark(first);
    while (g < total && keys[g] >> 32 == number) ++g;
  }
  return true;
}
