#include "menu/saved_records.h"

#include <algorithm>

#include "base/heap.h"
#include "list/digest.h"

SavedRecords::~SavedRecords() { heap::Release(hashes_); }

template <typename Held>
void SavedRecords::Keep(const node* head, Held held) {
  std::size_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next) ++n;
  heap::Release(hashes_);
  hashes_ = static_cast<uint64_t*>(heap::AllocateSpare((n == 0 ? 1 : n) * sizeof(uint64_t)));
  sum_ = 0;
  count_ = 0;
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++pos) {
    if (!held(pos)) continue;
    const uint64_t h = RecordHash(*r);
    sum_ += h;
    if (hashes_ != nullptr) hashes_[count_] = h;
    ++count_;
  }
}

void SavedRecords::Take(const node* head) {
  Keep(head, [](std::size_t) { return true; });
}

void SavedRecords::Take(const node* head, const SkippedRows& skipped) {
  if (!skipped.known()) {
    // What was skipped is not known: nothing of the list counts as saved
    // that was not saved before.
    return;
  }
  Keep(head, [&skipped](std::size_t pos) { return skipped.Held(pos); });
}

bool SavedRecords::Changed(const node* head) const { return RecordsDigest(head) != sum_; }

SavedRecords::Unsaved SavedRecords::Compare(const node* head) const {
  Unsaved u;
  u.any = Changed(head);
  if (!u.any || (hashes_ == nullptr && count_ > 0)) return u;
  std::size_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next) ++n;
  heap::Array<uint64_t> now(n, true);
  heap::Array<uint64_t> saved(count_, true);
  if (!now.ok() || !saved.ok()) return u;
  std::size_t i = 0;
  for (const node* r = head; r != nullptr; r = r->next) now[i++] = RecordHash(*r);
  std::copy(hashes_, hashes_ + count_, saved.data());
  std::sort(now.data(), now.data() + n);
  std::sort(saved.data(), saved.data() + count_);
  // What each side has that the other lacks, as many times as it lacks it:
  // the list's, left at the front of `now`.
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t missing = 0;
  while (a < n || b < count_) {
    if (b == count_ || (a < n && now[a] < saved[b])) {
      now[missing++] = now[a++];
    } else if (a == n || saved[b] < now[a]) {
      ++u.gone;
      ++b;
    } else {
      ++a;
      ++b;
    }
  }
  u.named = true;
  u.records = missing;
  // The first of them in list order, each repeat of a hash counted.
  std::size_t named = 0;
  for (const node* r = head; r != nullptr && named < 3 && missing > 0; r = r->next) {
    uint64_t* end = now.data() + missing;
    uint64_t* at = std::lower_bound(now.data(), end, RecordHash(*r));
    if (at == end || *at != RecordHash(*r)) continue;
    std::copy(at + 1, end, at);
    --missing;
    u.first[named++] = r->id;
  }
  return u;
}
