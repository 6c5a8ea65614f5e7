// Numbers as decimal text, as "%lld" writes them.
#pragma once

#include <cstddef>

// Writes `n` to `out` (at least 20 bytes; not zero-terminated) and returns
// its length.
std::size_t DecimalOf(long long n, char* out);
