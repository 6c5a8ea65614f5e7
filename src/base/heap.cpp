#include "base/heap.h"

#include <cstdlib>

namespace heap {
namespace {
long calls = 0;
long fail_at = 0;  // value of `calls` at which to fail; 0 = never
}  // namespace

void* Allocate(std::size_t bytes) {
  ++calls;
  if (fail_at != 0 && calls == fail_at) {
    fail_at = 0;
    return nullptr;
  }
  return std::malloc(bytes);
}

void Release(void* p) { std::free(p); }

void FailNth(long n) { fail_at = n > 0 ? calls + n : 0; }

long Allocations() { return calls; }

}  // namespace heap
