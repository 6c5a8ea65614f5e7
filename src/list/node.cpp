// Records come from an arena: blocks of one huge page each, carved into
// records, with a free list for records given back.  A record then costs its
// 48 bytes, a million of them fault in a few hundred pages, and a list that
// holds every record there is goes back block by block (all but one, kept
// for the next list).
#include "list/node.h"

#include <cstddef>
#include <new>

#include "base/heap.h"
#include "os/os.h"

namespace {

constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
// The first bytes of a block link it to the block allocated before it.
constexpr std::size_t kBlockHeader = 64;

struct Arena {
  void* blocks = nullptr;
  char* next = nullptr;  // the next record never handed out, in the newest block
  char* end = nullptr;
  node* free = nullptr;  // records given back, linked through `next`
  long live = 0;
};
Arena arena;

// Makes `block` the one records are handed out from, all of it unused.
void Carve(void* block) {
  arena.next = static_cast<char*>(block) + kBlockHeader;
  arena.end = static_cast<char*>(block) + kBlockBytes - (kBlockBytes - kBlockHeader) % sizeof(node);
  os::MarkUnused(arena.next, static_cast<std::size_t>(arena.end - arena.next));
}

bool Grow() {
  void* block = heap::AllocateAligned(kBlockBytes, kBlockBytes);
  if (block == nullptr) return false;
  os::AdviseHugePages(block, kBlockBytes);
  *static_cast<void**>(block) = arena.blocks;
  arena.blocks = block;
  Carve(block);
  return true;
}

// Gives the blocks back but one, which is kept empty for the next records:
// a list that comes and goes (one record inserted and deleted, again and
// again) should not fault in a fresh block each time.
void ReleaseBlocks() {
  void* keep = arena.blocks;
  if (keep == nullptr) return;
  for (void* b = *static_cast<void**>(keep); b != nullptr;) {
    void* older = *static_cast<void**>(b);
    os::MarkUsed(b, kBlockBytes);
    heap::ReleaseAligned(b);
    b = older;
  }
  *static_cast<void**>(keep) = nullptr;
  arena = Arena{};
  arena.blocks = keep;
  Carve(keep);
}

}  // namespace

node* NewNode() {
  if (heap::Refused()) return nullptr;
  void* p;
  if (arena.free != nullptr) {
    p = arena.free;
    os::MarkUsed(p, sizeof(node));
    arena.free = arena.free->next;
  } else {
    if (arena.next == arena.end && !Grow()) return nullptr;
    p = arena.next;
    os::MarkUsed(p, sizeof(node));
    arena.next += sizeof(node);
  }
  ++arena.live;
  return new (p) node{};
}

void FreeNode(node* r) {
  if (r == nullptr) return;
  r->next = arena.free;
  arena.free = r;
  os::MarkUnused(r, sizeof(node));
  if (--arena.live == 0) ReleaseBlocks();
}

void FreeList(node* head) {
  long n = 0;
  for (const node* r = head; r != nullptr; r = r->next) ++n;
  if (n > 0 && n == arena.live) {
    ReleaseBlocks();
    return;
  }
  while (head != nullptr) {
    node* next = head->next;
    FreeNode(head);
    head = next;
  }
}

long LiveNodes() { return arena.live; }
