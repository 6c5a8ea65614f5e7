// make-students N [DISTINCT]: writes N record rows to standard output, as the
// append command writes them.  Student numbers are drawn from 1..DISTINCT
// (default: all distinct, in random order).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "list/node.h"
#include "list/row.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make-students N [DISTINCT]\n");
    return 2;
  }
  const long n = std::atol(argv[1]);
  const long distinct = argc > 2 ? std::atol(argv[2]) : 0;
  std::mt19937 rng(2026);
  std::vector<int32_t> ids(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    ids[static_cast<std::size_t>(i)] =
        distinct > 0 ? 1 + static_cast<int32_t>(rng() % distinct) : static_cast<int32_t>(i + 1);
  }
  if (distinct == 0) std::shuffle(ids.begin(), ids.end(), rng);
  std::string out;
  for (long i = 0; i < n; ++i) {
    node r{};
    r.id = ids[static_cast<std::size_t>(i)];
    std::snprintf(r.name, sizeof r.name, "S%ld", i % 1000000);
    r.sex = static_cast<int32_t>(rng() % 2);
    r.age = 17 + static_cast<int32_t>(rng() % 10);
    r.score = static_cast<float>(rng() % 10001) / 100.0f;
    char row[kMaxRow];
    out.append(row, FormatRow(r, row));
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
