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

// The most records that share one number, in sorted (number, position)
// keys.
std::size_t LargestGroup(const uint64_t* keys, std::size_t n) {
  std::size_t largest = 1;
  for (std::size_t g = 0, e; g < n; g = e) {
    for (e = g + 1; e < n && KeyId(keys[e]) == KeyId(keys[g]);) ++e;
    largest = std::max(largest, e - g);
  }
  return largest;
}

// Where each record's payload comes from, by position in the sorted list,
// when numbers repeat (at most `largest` records to one): src[k] is the list
// position whose payload goes to position k.  keys are sorted (number,
// position) pairs; `spare` holds n words, for a tree over the positions.
// False when the heap has no room.
bool Sources(const uint64_t* keys, std::size_t n, std::size_t largest, uint32_t* src,
             uint64_t* spare) {
  heap::Array<uint64_t> slot_tree(largest);
  heap::Array<uint32_t> c(largest);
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

// Each position's record and where its payload comes from, in one 16-byte
// entry (two words: the record pointer bit for bit, then the source), so
// that one fetch brings both; the memory is the keys' and the radix sort's
// second array, no longer needed.  A source is a position, or one of these:
constexpr uint32_t kFilled = 0xFFFFFFFFu;  // the position has its payload
constexpr uint32_t kStart = 0x80000000u;   // | k: a walk began here, start k
constexpr std::size_t kMaxPositions = kStart;

constexpr std::size_t kPointer = sizeof(void*);
static_assert(kPointer <= sizeof(uint64_t));

struct Entries {
  uint64_t* w;
  node* At(std::size_t i) const {
    node* r;
    std::memcpy(&r, &w[2 * i], kPointer);
    return r;
  }
  void Set(std::size_t i, node* r, uint32_t source) {
    std::memcpy(&w[2 * i], &r, kPointer);
    w[2 * i + 1] = source;
  }
  uint32_t Source(std::size_t i) const { return static_cast<uint32_t>(w[2 * i + 1]); }
  void SetSource(std::size_t i, uint32_t v) { w[2 * i + 1] = v; }
  const void* Line(std::size_t i) const { return &w[2 * i]; }
};

// A walk's first record: its payload, kept before it is overwritten, for
// the walk that ends there.
struct Start {
  Payload held;
  node* at;
  uint32_t source;
};
constexpr std::size_t kStarts = 1024;

// One walk along a cycle of the permutation: `cur` is the record that
// receives a payload next, from position `from`; `prev` still waits for
// `cur`'s own payload (nullptr at the walk's first step).
struct Walker {
  node* prev;
  node* cur;
  uint32_t from;
  bool live;
};
constexpr int kWalkers = 16;

void Move(node* to, const void* from) { std::memcpy(to, from, kPayload); }
void Fetch(const node* r) {
  __builtin_prefetch(r, 1);
  __builtin_prefetch(reinterpret_cast<const char*>(r) + kPayload - 1, 1);
}

// Puts the payload from each position's source at that position, moving
// every payload once, along the permutation's cycles.  A walk along one
// cycle waits on memory at every step, so sixteen walks go on at once, in
// turn, each fetching its next entry and record one turn ahead of need.  The
// walks begin at up to kStarts positions taken in position order and not yet
// filled; each ends where any of them began, taking that start's kept
// payload, so one batch fills every cycle through its starts.  `starts`
// holds kStarts.
void Permute(Entries e, std::size_t n, Start* starts) {
  std::size_t scan = 0;
  for (;;) {
    std::size_t count = 0;
    for (; scan < n && count < kStarts; ++scan) {
      const uint32_t source = e.Source(scan);
      if (source == kFilled || source == scan) continue;
      Start& s = starts[count];
      s.at = e.At(scan);
      s.source = source;
      std::memcpy(&s.held, s.at, kPayload);
      e.SetSource(scan, kStart | static_cast<uint32_t>(count));
      ++count;
    }
    if (count == 0) return;
    std::size_t begun = 0;
    int live = 0;
    auto begin = [&](Walker& w) {
      w.live = begun < count;
      if (!w.live) return;
      const Start& s = starts[begun++];
      w = Walker{nullptr, s.at, s.source, true};
      __builtin_prefetch(e.Line(w.from), 1);
      ++live;
    };
    Walker walkers[kWalkers];
    for (Walker& w : walkers) begin(w);
    while (live > 0) {
      for (Walker& w : walkers) {
        if (!w.live) continue;
        if (w.prev != nullptr) Move(w.prev, w.cur);
        const uint32_t source = e.Source(w.from);
        e.SetSource(w.from, kFilled);
        if (source & kStart) {
          Move(w.cur, &starts[source & ~kStart].held);
          --live;
          begin(w);
          continue;
        }
        w.prev = w.cur;
        w.cur = e.At(w.from);
        w.from = source;
        Fetch(w.cur);
        __builtin_prefetch(e.Line(source), 1);
      }
    }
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
  // Positions must leave room for the marks above; such a list would not
  // fit in memory anyway.
  if (n >= kMaxPositions) return false;

  // Scratch memory is two words a record, which hold the keys and the radix
  // sort's second array, then the entries of the permutation, with no new
  // memory to fault in; when numbers repeat, 4 bytes more a record for the
  // sources.  The keys sit in the upper half, so that entries written from
  // the bottom only ever overwrite keys already read.
  heap::Array<uint64_t> words(2 * n);
  heap::Array<Start> starts(kStarts);
  if (!words.ok() || !starts.ok()) return false;
  uint64_t* scratch = words.data();
  uint64_t* keys = words.data() + n;
  std::size_t i = 0;
  for (node* r = head; r != nullptr; r = r->next, ++i) keys[i] = uint64_t{Biased(r->id)} << 32 | i;
  SortByUpperHalf(keys, scratch, n);
  Entries e{words.data()};
  const std::size_t largest = LargestGroup(keys, n);
  if (largest == 1) {
    // Distinct numbers: a position's source is where its key came from.
    i = 0;
    for (node* r = head; r != nullptr; r = r->next, ++i) e.Set(i, r, KeyPos(keys[i]));
  } else {
    heap::Array<uint32_t> src(n);
    if (!src.ok() || !Sources(keys, n, largest, src.data(), scratch)) return false;
    i = 0;
    for (node* r = head; r != nullptr; r = r->next, ++i) e.Set(i, r, src[i]);
  }
  Permute(e, n, starts.data());
  return true;
}

void SortCommand(Console& io, node* head) {
  if (!order(head)) io.Line(text::kSortNoMemory);
}
