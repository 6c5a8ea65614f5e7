// The file commands and the sort on two shapes of real rosters, up to eight
// million rows, for their growth per doubling:
//   roster: 10-digit numbers YYYYCCCNNN (year, class, seat) in class blocks,
//           the blocks shuffled, Chinese names of two to four characters;
//   spread: numbers over the whole 32-bit range, negatives included, 5%
//           repeated, names half ASCII and half Chinese.
//
//   build/release/bin/students_bench --benchmark_filter=Shape
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "console/console.h"
#include "files/export_file.h"
#include "files/students_file.h"
#include "list/delete.h"
#include "list/order.h"
#include "list/row.h"

namespace {

enum class Shape { kRoster, kSpread };

std::vector<int32_t> ShapeIds(Shape shape, std::size_t n, std::mt19937& rng) {
  std::vector<int32_t> ids;
  if (shape == Shape::kRoster) {
    // Classes of 35 to 50 seats, more as the school grows past a million.
    const std::size_t scale = std::max<std::size_t>(1, n / 1000000);
    std::vector<std::vector<int32_t>> blocks;
    for (int32_t year = 2015, cls = 1, total = 0; static_cast<std::size_t>(total) < n; ++cls) {
      if (cls == 1000) cls = 1, ++year;
      const auto seats =
          static_cast<int32_t>(std::min<std::size_t>(999, (35 + rng() % 16) * scale));
      blocks.emplace_back();
      for (int32_t s = 1; s <= seats; ++s) blocks.back().push_back(year * 1000000 + cls * 1000 + s);
      total += seats;
    }
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (const auto& b : blocks) ids.insert(ids.end(), b.begin(), b.end());
    ids.resize(n);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      ids.push_back(i % 20 == 19 && i > 0 ? ids[rng() % i] : static_cast<int32_t>(rng()));
    }
    std::shuffle(ids.begin(), ids.end(), rng);
  }
  return ids;
}

void Name(Shape shape, std::mt19937& rng, char* name) {
  std::size_t len = 0;
  if (shape == Shape::kSpread && rng() % 2 == 0) {
    for (std::size_t k = 2 + rng() % 8; len < k;) name[len++] = static_cast<char>('A' + rng() % 26);
  } else {
    for (std::size_t k = 2 + rng() % 3; len < 2 * k;) {
      name[len++] = static_cast<char>(0xB0 + rng() % 0x28);
      name[len++] = static_cast<char>(0xA1 + rng() % 0x5E);
    }
  }
  name[len] = '\0';
}

node* ShapeList(Shape shape, std::size_t n) {
  std::mt19937 rng(7);
  const std::vector<int32_t> ids = ShapeIds(shape, n, rng);
  node* head = nullptr;
  node* rear = nullptr;
  for (int32_t id : ids) {
    node* r = NewNode();
    r->id = id;
    Name(shape, rng, r->name);
    r->sex = static_cast<int32_t>(rng() % 2);
    r->age = 17 + static_cast<int32_t>(rng() % 9);
    r->score = static_cast<float>(rng() % 10001) / 100.0f;
    (head == nullptr ? head : rear->next) = r;
    rear = r;
  }
  return head;
}

Shape ShapeOf(const benchmark::State& st) {
  return st.range(1) == 0 ? Shape::kRoster : Shape::kSpread;
}
std::size_t Rows(const benchmark::State& st) { return static_cast<std::size_t>(st.range(0)); }

void ShapeLoad(benchmark::State& st) {
  node* list = ShapeList(ShapeOf(st), Rows(st));
  PutStudentsFile(RowsOf(list));
  DeleteWhole(list);
  TimeLoads(st);
}

void ShapeSort(benchmark::State& st) {
  node* list = ShapeList(ShapeOf(st), Rows(st));
  std::vector<int32_t> ids;
  for (const node* r = list; r != nullptr; r = r->next) ids.push_back(r->id);
  for (auto _ : st) {
    st.PauseTiming();
    SetIds(list, ids);
    st.ResumeTiming();
    benchmark::DoNotOptimize(order(list));
  }
  DeleteWhole(list);
}

void ShapeExport(benchmark::State& st) {
  node* list = ShapeList(ShapeOf(st), Rows(st));
  for (auto _ : st) {
    Console io("");
    WriteFile(io, list);
  }
  DeleteWhole(list);
}

// The append after a load, of a list that gained a record at its front: the
// file's numbers kept, the list's sorted, one row written.
void ShapeAppend(benchmark::State& st) {
  node* list = ShapeList(ShapeOf(st), Rows(st));
  for (auto _ : st) {
    st.PauseTiming();
    PutStudentsFile(RowsOf(list));
    Console io("");
    node* head = ReadFile(io);
    node* fresh = NewNode();
    fresh->id = 0;
    fresh->next = head;
    st.ResumeTiming();
    FileMemory memory;
    SkippedRows skipped;
    AddFile(io, fresh, memory, &skipped);
    st.PauseTiming();
    DeleteWhole(fresh);
    st.ResumeTiming();
  }
  DeleteWhole(list);
}

// A thousand rows keep them running in the tests; one to eight million show
// the growth.
void ShapeSizes(benchmark::internal::Benchmark* b) {
  for (int64_t shape : {0, 1}) {
    for (int64_t n : {1000, 1000000, 2000000, 4000000, 8000000}) b->Args({n, shape});
  }
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(ShapeLoad)->Apply(ShapeSizes);
BENCHMARK(ShapeSort)->Apply(ShapeSizes);
BENCHMARK(ShapeExport)->Apply(ShapeSizes);
BENCHMARK(ShapeAppend)->Apply(ShapeSizes);

}  // namespace
