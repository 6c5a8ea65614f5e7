#include "base/heap.h"

#include <cstddef>

#include "os/os.h"

namespace heap {
namespace {
long calls = 0;
long fail_at = 0;  // value of `calls` at which to fail; 0 = never
}  // namespace

bool Refused() {
  ++calls;
  if (fail_at == 0 || calls != fail_at) return false;
  fail_at = 0;
  return true;
}

// The sort and the append read their scratch arrays of millions of entries
// in random order; on huge pages those reads rarely miss the TLB.  Such an
// array is also new memory each time (the C library hands it back to the
// system when it is released), and faulting it in a huge page at a time
// costs a few hundred times fewer faults than 4 KiB at a time; it is
// rounded up to whole huge pages so that its tail is not the exception.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* Allocate(std::size_t bytes) { return Refused() ? nullptr : AllocateSpare(bytes); }

void* AllocateSpare(std::size_t bytes) {
  if (bytes < kHugePage) return os::AllocateAligned(alignof(std::max_align_t), bytes);
  const std::size_t whole = bytes + (kHugePage - bytes % kHugePage) % kHugePage;
  if (whole < bytes) return nullptr;
  void* p = os::AllocateAligned(kHugePage, whole);
  if (p != nullptr) os::AdviseHugePages(p, whole);
  return p;
}

void Release(void* p) { os::ReleaseAligned(p); }

void* AllocateAligned(std::size_t alignment, std::size_t bytes) {
  return os::AllocateAligned(alignment, bytes);
}

void ReleaseAligned(void* p) { os::ReleaseAligned(p); }

void FailNth(long n) { fail_at = n > 0 ? calls + n : 0; }

long Allocations() { return calls; }

}  // namespace heap
