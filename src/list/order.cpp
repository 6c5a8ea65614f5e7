// Sorting by student number: radix-sorted keys, then each payload moved
// once along the cycles of the permutation.
#include "list/order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "base/radix.h"
#include "console/console.h"
#include "console/status.h"
#include "list/placement.h"
#include "list/query.h"

namespace {

using placement::KeyPos;
using placement::SourceArray;

// The record without its link: the bytes that a sort moves.
constexpr std::size_t kPayload = offsetof(node, score) + sizeof(float);
struct Payload {
  unsigned char bytes[kPayload];
};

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

bool InAscendingOrder(const node* head, std::size_t* count) {
  std::size_t n = 0;
  bool ascending = true;
  for (const node* r = head; r != nullptr; r = r->next, ++n) {
    if (r->next != nullptr && r->id > r->next->id) ascending = false;
  }
  *count = n;
  return ascending;
}

void NumberKeys(const node* head, uint64_t* keys) {
  std::size_t i = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++i) {
    keys[i] = uint64_t{Biased(r->id)} << 32 | i;
  }
}

bool order(node* head) {
  std::size_t n = 0;
  if (InAscendingOrder(head, &n)) return true;  // the exchange sort would swap nothing
  // Positions must leave room for the marks above; such a list would not
  // fit in memory anyway.
  if (n >= kMaxPositions) return false;

  // Scratch memory is two words a record, which hold the keys and the radix
  // sort's second array, then the sources and the entries of the
  // permutation, with no new memory to fault in; when numbers repeat, a bit
  // and a sixteenth more a record, to count positions.  The keys sit in the
  // upper half, so that entries written from the bottom only ever overwrite
  // keys already read.
  heap::Array<uint64_t> words(2 * n);
  heap::Array<Start> starts(kStarts);
  if (!words.ok() || !starts.ok()) return false;
  uint64_t* scratch = words.data();
  uint64_t* keys = words.data() + n;
  NumberKeys(head, keys);
  SortByUpperHalf(keys, scratch, n);
  std::size_t i = 0;
  Entries e{words.data()};
  const std::size_t largest = placement::LargestGroup(keys, n);
  if (largest == 1) {
    // Distinct numbers: a position's source is where its key came from.
    i = 0;
    for (node* r = head; r != nullptr; r = r->next, ++i) e.Set(i, r, KeyPos(keys[i]));
  } else {
    // The sources are worked out in the radix sort's second array, below
    // the keys, then moved to the top quarter, over keys no longer needed:
    // there entry i, written from the bottom, only ever overwrites the
    // sources of positions up to i, already read.
    // The radix sort's second array holds 8 bytes a record: the sources
    // take the first half, and a tree of counts over the positions the
    // second.
    auto* bytes = reinterpret_cast<unsigned char*>(words.data());
    auto* spare = reinterpret_cast<uint32_t*>(bytes + 4 * n);
    if (!placement::Sources(keys, n, largest, SourceArray{bytes}, spare)) return false;
    const SourceArray top{bytes + 12 * n};
    std::memmove(top.bytes, bytes, 4 * n);
    i = 0;
    for (node* r = head; r != nullptr; r = r->next, ++i) e.Set(i, r, top.Get(i));
  }
  Permute(e, n, starts.data());
  return true;
}

void SortCommand(Console& io, node* head) {
  if (!order(head)) {
    io.Line(text::kSortNoMemory);
    return;
  }
  if (StatusWanted(io)) {
    SayStatus(io, text::kStatusSorted, {static_cast<long long>(Population(head))});
  }
}
