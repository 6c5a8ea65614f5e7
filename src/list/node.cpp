// Records come from an arena (node.h): blocks of one huge page each.
#include "list/node.h"

#include <cstddef>
#include <new>

#include "base/heap.h"
#include "os/os.h"

namespace {

constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
// The first bytes of a block link it to the block allocated before it.
constexpr std::size_t kBlockHeader = 64;

// The arena records come from outside any session.  Set before any code
// runs, so that taking a record asks nothing first.
constinit RecordArena process;
constinit RecordArena* in_use = &process;
long live_anywhere = 0;

RecordArena& InUse() { return *in_use; }

}  // namespace

RecordArena::~RecordArena() { ReleaseBlocks(true); }

// Makes `block` the one records are handed out from, all of it unused.
void RecordArena::Carve(void* block) {
  next_ = static_cast<char*>(block) + kBlockHeader;
  end_ = static_cast<char*>(block) + kBlockBytes - (kBlockBytes - kBlockHeader) % sizeof(node);
  os::MarkUnused(next_, static_cast<std::size_t>(end_ - next_));
}

bool RecordArena::Grow() {
  void* block = heap::AllocateAligned(kBlockBytes, kBlockBytes);
  if (block == nullptr) return false;
  os::AdviseHugePages(block, kBlockBytes);
  *static_cast<void**>(block) = blocks_;
  blocks_ = block;
  Carve(block);
  return true;
}

// Gives the blocks back; but for `all`, one, which is kept empty for the
// next records: a list that comes and goes (one record inserted and
// deleted, again and again) should not fault in a fresh block each time.
void RecordArena::ReleaseBlocks(bool all) {
  void* keep = all ? nullptr : blocks_;
  void* b = keep != nullptr ? *static_cast<void**>(keep) : blocks_;
  while (b != nullptr) {
    void* older = *static_cast<void**>(b);
    os::MarkUsed(b, kBlockBytes);
    heap::ReleaseAligned(b);
    b = older;
  }
  live_anywhere -= live_;
  blocks_ = keep;
  next_ = end_ = nullptr;
  free_ = nullptr;
  live_ = 0;
  if (keep != nullptr) {
    *static_cast<void**>(keep) = nullptr;
    Carve(keep);
  }
}

ArenaInUse::ArenaInUse(RecordArena& arena) : before_(in_use) { in_use = &arena; }
ArenaInUse::~ArenaInUse() { in_use = before_; }

node* NewNode() {
  if (heap::Refused()) return nullptr;
  RecordArena& a = InUse();
  void* p;
  if (a.free_ != nullptr) {
    p = a.free_;
    os::MarkUsed(p, sizeof(node));
    a.free_ = a.free_->next;
  } else {
    if (a.next_ == a.end_ && !a.Grow()) return nullptr;
    p = a.next_;
    os::MarkUsed(p, sizeof(node));
    a.next_ += sizeof(node);
  }
  ++a.live_;
  ++live_anywhere;
  return new (p) node{};
}

void FreeNode(node* r) {
  if (r == nullptr) return;
  RecordArena& a = InUse();
  r->next = a.free_;
  a.free_ = r;
  os::MarkUnused(r, sizeof(node));
  --live_anywhere;
  if (--a.live_ == 0) a.ReleaseBlocks(false);
}

void FreeList(node* head) {
  RecordArena& a = InUse();
  long n = 0;
  for (const node* r = head; r != nullptr; r = r->next) ++n;
  if (n > 0 && n == a.live_) {
    a.ReleaseBlocks(false);
    return;
  }
  while (head != nullptr) {
    node* next = head->next;
    FreeNode(head);
    head = next;
  }
}

long LiveNodes() { return live_anywhere; }
