#include "files/students/skipped_rows.h"

#include <algorithm>
#include <cstring>

#include "base/radix.h"
#include "files/students/reading.h"
#include "list/order.h"
#include "list/row.h"

namespace {

uint32_t NumberOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
std::size_t PositionOf(uint64_t key) { return static_cast<std::size_t>(key & 0xFFFFFFFFu); }

// Whether two records make the same row: what the file holds of a record
// is its row (a sex by its remainder, a score by two decimals).
bool SameRow(const node& a, const node& b) {
  char ra[kMaxRow];
  char rb[kMaxRow];
  const std::size_t na = FormatRow(a, ra);
  return na == FormatRow(b, rb) && std::memcmp(ra, rb, na) == 0;
}

// Keeps the three earliest positions of a kind, for naming their numbers.
void Count(SkippedKinds::Kind* kind, std::size_t* earliest, std::size_t pos, int32_t id) {
  std::size_t n = std::min<std::size_t>(kind->count, 3);
  ++kind->count;
  std::size_t at = n;
  while (at > 0 && earliest[at - 1] > pos) --at;
  if (at == 3) return;
  for (std::size_t i = std::min<std::size_t>(n, 2); i > at; --i) {
    earliest[i] = earliest[i - 1];
    kind->first[i] = kind->first[i - 1];
  }
  earliest[at] = pos;
  kind->first[at] = id;
}

// Marks, for each row of the file, the group of the list's records that
// has its number as found in the file, and each of them whose row it is.
class FileRows final : public RowVisitor {
 public:
  FileRows(const uint64_t* keys, const node* const* records, std::size_t n, uint64_t* in_file,
           uint64_t* held)
      : keys_(keys), records_(records), n_(n), in_file_(in_file), held_(held) {}

  bool operator()(const node& row) override {
    const uint32_t number = Biased(row.id);
    const uint64_t* first = std::lower_bound(
        keys_, keys_ + n_, number, [](uint64_t key, uint32_t v) { return NumberOf(key) < v; });
    for (const uint64_t* k = first; k < keys_ + n_ && NumberOf(*k) == number; ++k) {
      if (k == first) bitmap::Set(in_file_, static_cast<uint64_t>(k - keys_));
      const std::size_t pos = PositionOf(*k);
      if (!bitmap::Test(held_, pos) && SameRow(row, *records_[pos])) bitmap::Set(held_, pos);
    }
    return true;
  }
  bool restart() override {
    std::memset(in_file_, 0, bitmap::Words(n_) * sizeof(uint64_t));
    std::memset(held_, 0, bitmap::Words(n_) * sizeof(uint64_t));
    return true;
  }

 private:
  const uint64_t* keys_;
  const node* const* records_;
  std::size_t n_;
  uint64_t* in_file_;  // by key: set at the first key of a group the file has
  uint64_t* held_;     // by position
};

}  // namespace

bool SkippedRows::Classify(os::File& f, const node* head, const NewNumbers& numbers) {
  std::size_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next) ++n;
  const std::size_t words = bitmap::Words(n);
  heap::Array<uint64_t> keys(n, true);
  heap::Array<uint64_t> scratch(n, true);
  heap::Array<const node*> records(n, true);
  heap::Array<uint64_t> in_file(words, true);
  auto* held = static_cast<uint64_t*>(heap::AllocateSpare((words == 0 ? 1 : words) * 8));
  if (!keys.ok() || !scratch.ok() || !records.ok() || !in_file.ok() || held == nullptr) {
    heap::Release(held);
    return false;
  }
  std::memset(in_file.data(), 0, words * sizeof(uint64_t));
  std::memset(held, 0, words * sizeof(uint64_t));
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next) records[pos++] = r;
  // Each number's records together, in list order.
  NumberKeys(head, keys.data());
  SortByUpperHalf(keys.data(), scratch.data(), n);
  FileRows rows(keys.data(), records.data(), n, in_file.data(), held);
  // The file read whole for the append's numbers (an empty one too).
  if (!f.Seek(0) || ReadRows(f, rows).end != FileReading::End::kWhole) {
    heap::Release(held);
    return false;
  }
  std::size_t earliest_same[3];
  std::size_t earliest_changed[3];
  std::size_t earliest_repeated[3];
  for (std::size_t g = 0; g < n;) {
    const uint32_t number = NumberOf(keys[g]);
    const std::size_t first = PositionOf(keys[g]);
    const bool in_the_file = bitmap::Test(in_file.data(), g);
    // A number the file lacks: the append writes its first record.
    if (!in_the_file && numbers.Appends(first)) bitmap::Set(held, first);
    for (std::size_t k = g; k < n && NumberOf(keys[k]) == number; ++k, ++g) {
      const std::size_t at = PositionOf(keys[k]);
      const int32_t id = records[at]->id;
      if (at == first && !in_the_file) continue;
      if (!bitmap::Test(held, at) && !in_the_file && bitmap::Test(held, first) &&
          SameRow(*records[at], *records[first])) {
        bitmap::Set(held, at);
      }
      if (bitmap::Test(held, at)) {
        Count(&kinds_.same, earliest_same, at, id);
      } else if (at == first) {
        Count(&kinds_.changed, earliest_changed, at, id);
      } else {
        Count(&kinds_.repeated, earliest_repeated, at, id);
      }
    }
  }
  heap::Release(held_);
  held_ = held;
  kinds_.known = true;
  return true;
}
