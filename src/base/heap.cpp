#include "base/heap.h"

#include <cstdlib>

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

void* Allocate(std::size_t bytes) { return Refused() ? nullptr : std::malloc(bytes); }

void Release(void* p) { std::free(p); }

void* AllocateAligned(std::size_t alignment, std::size_t bytes) {
  return os::AllocateAligned(alignment, bytes);
}

void ReleaseAligned(void* p) { os::ReleaseAligned(p); }

void FailNth(long n) { fail_at = n > 0 ? calls + n : 0; }

long Allocations() { return calls; }

}  // namespace heap
