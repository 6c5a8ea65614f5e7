// Walking the groups of equal numbers (placement.h says why they move).
//
// Walk the records numbered x in list order,
// keeping a group G: append each to G, then rotate G left by c mod |G|, where
// c counts the records with smaller numbers after it and before the next one
// numbered x (or the end).  G ends up in the order the exchange sort leaves.
//
// The c for every record come from one pass over the numbers in ascending
// order, counting the positions of smaller numbers in a Fenwick tree of a
// counter per position, in the sort's scratch.  The rotations are resolved
// backwards: the last record appended sits at index (|G| - 1 - c) mod |G|
// counted from the group's start, and the records before it fill the
// remaining slots cyclically from the slot after it.  A Fenwick tree over the
// group's free slots finds each one by rank.
#include "list/placement.h"

#include <algorithm>

#include "base/heap.h"

namespace placement {
namespace {

// Counts over positions 0..n-1, in n words (node i of the tree, from 1, in
// word i - 1): the free slots of one group of equal numbers.
class Fenwick {
 public:
  Fenwick(uint64_t* tree, std::size_t n) : t_(tree), n_(n) {}

  // Every position counted once.
  void Fill() {
    for (std::size_t i = 1; i <= n_; ++i) t_[i - 1] = i & (~i + 1);
  }
  void Remove(std::size_t pos) {
    for (std::size_t i = pos + 1; i <= n_; i += i & (~i + 1)) --t_[i - 1];
  }
  // The counted position with `rank` counted positions before it.
  std::size_t Select(uint32_t rank) const {
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 <= n_) step *= 2;
    for (; step > 0; step /= 2) {
      if (pos + step <= n_ && t_[pos + step - 1] <= rank) {
        pos += step;
        rank -= static_cast<uint32_t>(t_[pos - 1]);
      }
    }
    return pos;
  }

 private:
  uint64_t* t_;
  std::size_t n_;
};

// A set of list positions that counts its members below any position: a
// Fenwick tree of a counter per position, in n words of the caller's.
class Positions {
 public:
  Positions(uint32_t* tree, std::size_t n) : t_(tree), n_(n) {
    std::fill(t_, t_ + n_, uint32_t{0});
  }

  void Add(std::size_t pos) {
    for (std::size_t i = pos + 1; i <= n_; i += i & (~i + 1)) ++t_[i - 1];
  }
  // Members at positions below `end`.
  uint32_t Below(std::size_t end) {
    uint32_t sum = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += t_[i - 1];
    return sum;
  }

 private:
  uint32_t* t_;
  std::size_t n_;
};

// Places the group of equal numbers keys[0..m) (ascending list positions)
// into src[0..m), given `smaller`, the positions of all `count` smaller
// numbers.  A member's own position is none of them, so the smaller numbers
// between two members are the difference of two counts below, each counted
// once; after the last member come all those not before it.
void PlaceGroup(const uint64_t* keys, std::size_t m, uint32_t count, Positions& smaller,
                uint32_t* c, Fenwick& slots, SourceArray src) {
  uint32_t below = smaller.Below(KeyPos(keys[0]));
  for (std::size_t k = 0; k < m; ++k) {
    const uint32_t next = k + 1 < m ? smaller.Below(KeyPos(keys[k + 1])) : count;
    c[k] = next - below;
    below = next;
  }
  slots.Fill();
  uint32_t start = 0;  // rank, among free slots, of the slot where the group starts
  for (std::size_t i = m; i > 0; --i) {
    auto size = static_cast<uint32_t>(i);
    uint32_t index = size - 1 - c[i - 1] % size;
    uint32_t rank = (start + index) % size;
    std::size_t slot = slots.Select(rank);
    slots.Remove(slot);
    src.Put(slot, KeyPos(keys[i - 1]));
    start = size > 1 ? rank % (size - 1) : 0;
  }
}

}  // namespace

std::size_t LargestGroup(const uint64_t* keys, std::size_t n) {
  std::size_t largest = 1;
  for (std::size_t g = 0, e; g < n; g = e) {
    for (e = g + 1; e < n && KeyId(keys[e]) == KeyId(keys[g]);) ++e;
    largest = std::max(largest, e - g);
  }
  return largest;
}

bool Sources(const uint64_t* keys, std::size_t n, std::size_t largest, SourceArray src,
             uint32_t* spare) {
  heap::Array<uint64_t> slot_tree(largest);
  heap::Array<uint32_t> c(largest);
  if (!slot_tree.ok() || !c.ok()) return false;
  Positions smaller(spare, n);
  for (std::size_t g = 0, e; g < n; g = e) {
    for (e = g + 1; e < n && KeyId(keys[e]) == KeyId(keys[g]);) ++e;
    if (e - g == 1) {
      src.Put(g, KeyPos(keys[g]));
    } else {
      Fenwick slots(slot_tree.data(), e - g);
      PlaceGroup(keys + g, e - g, static_cast<uint32_t>(g), smaller, c.data(), slots,
                 SourceArray{src.bytes + 4 * g});
    }
    for (std::size_t k = g; k < e; ++k) smaller.Add(KeyPos(keys[k]));
  }
  return true;
}

}  // namespace placement
