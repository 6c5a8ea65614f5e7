// How the exchange sort places equal student numbers, computed directly.
//
// The exchange sort compares each record with every later one and swaps when
// the earlier number is greater.  With distinct numbers that is plain
// sorting.  Records sharing a number x, though, are reordered by the swaps
// that smaller numbers cause, and their final order depends only on the
// records numbered x or less.  Walk the records numbered x in list order,
// keeping a group G: append each to G, then rotate G left by c mod |G|, where
// c counts the records with smaller numbers after it and before the next one
// numbered x (or the end).  G ends up in the order the exchange sort leaves.
//
// The c for every record come from one pass over the numbers in ascending
// order with a Fenwick tree over list positions.  The rotations are resolved
// backwards: the last record appended sits at index (|G| - 1 - c) mod |G|
// counted from the group's start, and the records before it fill the
// remaining slots cyclically from the slot after it.  A Fenwick tree over the
// group's free slots finds each one by rank.

#include "list/order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "base/radix.h"
#include "console/console.h"

namespace {

// The record without its link: the bytes that a sort moves.
constexpr std::size_t kPayload = offsetof(node, score) + sizeof(float);
struct Payload {
  unsigned char bytes[kPayload];
};

// Counts over positions 0..n-1, in n words (node i of the tree, from 1, in
// word i - 1), so that the radix sort's second array can hold one.
class Fenwick {
 public:
  Fenwick(uint64_t* tree, std::size_t n) : t_(tree), n_(n) {}

  void Clear() { std::fill(t_, t_ + n_, uint64_t{0}); }
  // Every position counted once.
  void Fill() {
    for (std::size_t i = 1; i <= n_; ++i) t_[i - 1] = i & (~i + 1);
  }
  void Add(std::size_t pos, uint32_t d) {
    for (std::size_t i = pos + 1; i <= n_; i += i & (~i + 1)) t_[i - 1] += d;
  }
  void Remove(std::size_t pos) {
    for (std::size_t i = pos + 1; i <= n_; i += i & (~i + 1)) --t_[i - 1];
  }
  // Count at positions below `end`.
  uint32_t Below(std::size_t end) const {
    uint64_t sum = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += t_[i - 1];
    return static_cast<uint32_t>(sum);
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

uint32_t KeyPos(uint64_t key) { return static_cast<uint32_t>(key); }
uint32_t KeyId(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// Places the group of equal numbers keys[0..m) (ascending list positions)
// into src[0..m), given `smaller`, the positions of all smaller numbers.
void PlaceGroup(const uint64_t* keys, std::size_t m, std::size_t n, const Fenwick& smaller,
                uint32_t* c, Fenwick& slots, uint32_t* src) {
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t end = k + 1 < m ? KeyPos(keys[k + 1]) : n;
    c[k] = smaller.Below(end) - smaller.Below(KeyPos(keys[k]) + 1);
  }
  slots.Fill();
  uint32_t start = 0;  // rank, among free slots, of the slot where the group starts
  for (std::size_t i = m; i > 0; --i) {
    auto size = static_cast<uint32_t>(i);
    uint32_t index = size - 1 - c[i - 1] % size;
    uint32_t rank = (start + index) % size;
    std::size_t slot = slots.Select(rank);
    slots.Remove(slot);
    src[slot] = KeyPos(keys[i - 1]);
    start = size > 1 ? rank % (size - 1) : 0;
  }
}

// Where each record's payload comes from, by position in the sorted list:
// src[k] is the list position whose payload goes to position k.  keys are
// sorted (number, position) pairs; `spare` holds n words, for a tree over
// the positions.  False when the heap has no room.
bool Sources(const uint64_t* keys, std::size_t n, uint32_t* src, uint64_t* spare) {
  std::size_t largest_group = 1;
  for (std::size_t g = 0, e; g < n; g = e) {
    for (e = g + 1; e < n && KeyId(keys[e]) == KeyId(keys[g]);) ++e;
    largest_group = std::max(largest_group, e - g);
  }
  if (largest_group == 1) {
    for (std::size_t k = 0; k < n; ++k) src[k] = KeyPos(keys[k]);
    return true;
  }
  heap::Array<uint64_t> slot_tree(largest_group);
  heap::Array<uint32_t> c(largest_group);
  if (!slot_tree.ok() || !c.ok()) return false;
  Fenwick smaller(spare, n);
  smaller.Clear();
  for (std::size_t g = 0, e; g < n; g = e) {
    for (e = g + 1; e < n && KeyId(keys[e]) == KeyId(keys[g]);) ++e;
    if (e - g == 1) {
      src[g] = KeyPos(keys[g]);
    } else {
      Fenwick slots(slot_tree.data(), e - g);
      PlaceGroup(keys + g, e - g, n, smaller, c.data(), slots, src + g);
    }
    for (std::size_t k = g; k < e; ++k) smaller.Add(KeyPos(keys[k]), 1);
  }
  return true;
}

// Where payloads are while they move: for each position i, where[i] (the
// position now holding the payload that started at i) in the low half and
// who[i] (the start of the payload now at i) in the high half.  One word a
// position, so that the memory of the keys serves again.
struct Places {
  uint64_t* w;
  uint32_t Where(std::size_t i) const { return static_cast<uint32_t>(w[i]); }
  uint32_t Who(std::size_t i) const { return static_cast<uint32_t>(w[i] >> 32); }
  void SetWhere(std::size_t i, uint32_t v) { w[i] = (w[i] & ~uint64_t{0xFFFFFFFF}) | v; }
  void SetWho(std::size_t i, uint32_t v) { w[i] = (w[i] & 0xFFFFFFFF) | uint64_t{v} << 32; }
};

// The record pointers live in the keys' words, copied bit for bit.
constexpr std::size_t kPointer = sizeof(void*);
static_assert(kPointer <= sizeof(uint64_t));
node* At(const uint64_t* at, std::size_t i) {
  node* r;
  std::memcpy(&r, &at[i], kPointer);
  return r;
}
void PutAt(uint64_t* at, std::size_t i, node* r) { std::memcpy(&at[i], &r, kPointer); }

// Puts the payload from position src[k] at position k, for every k, by
// swaps in position order; at[i] is the record at position i.  Unlike a walk
// along the permutation's cycles, each step's positions are known from src
// well before it runs, so the records it reaches are fetched ahead of need.
void Permute(const uint64_t* at, const uint32_t* src, Places places, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) places.w[i] = uint64_t{i} << 32 | i;
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < n; ++k) {
    if (k + 3 * kAhead < n) __builtin_prefetch(&places.w[src[k + 3 * kAhead]]);
    if (k + 2 * kAhead < n) __builtin_prefetch(&at[places.Where(src[k + 2 * kAhead])]);
    if (k + kAhead < n) {
      const char* ahead = reinterpret_cast<const char*>(At(at, places.Where(src[k + kAhead])));
      __builtin_prefetch(ahead, 1);
      __builtin_prefetch(ahead + kPayload - 1, 1);
    }
    const uint32_t p = places.Where(src[k]);
    if (p == k) continue;
    node* here = At(at, k);
    node* there = At(at, p);
    Payload held;
    std::memcpy(&held, here, kPayload);
    std::memcpy(here, there, kPayload);
    std::memcpy(there, &held, kPayload);
    const uint32_t w = places.Who(k);
    places.SetWho(p, w);
    places.SetWhere(w, p);
  }
}

}  // namespace

bool order(node* head) {
  std::size_t n = 0;
  bool ascending = true;
  for (node* r = head; r != nullptr; r = r->next, ++n) {
    if (r->next != nullptr && r->id > r->next->id) ascending = false;
  }
  if (ascending) return true;  // the exchange sort would swap nothing

  // Scratch memory stays at 20 bytes a record: the sources, the keys and the
  // radix sort's second array; then the keys' memory holds a pointer to each
  // record and the second array where each payload is, with no new memory
  // to fault in.
  heap::Array<uint32_t> src(n);
  heap::Array<uint64_t> keys(n);
  heap::Array<uint64_t> scratch(n);
  if (!src.ok() || !keys.ok() || !scratch.ok()) return false;
  std::size_t i = 0;
  for (node* r = head; r != nullptr; r = r->next, ++i) keys[i] = uint64_t{Biased(r->id)} << 32 | i;
  SortByUpperHalf(keys.data(), scratch.data(), n);
  if (!Sources(keys.data(), n, src.data(), scratch.data())) return false;
  i = 0;
  for (node* r = head; r != nullptr; r = r->next) PutAt(keys.data(), i++, r);
  Permute(keys.data(), src.data(), Places{scratch.data()}, n);
  return true;
}

void SortCommand(Console& io, node* head) {
  if (!order(head)) io.Line(text::kSortNoMemory);
}
