// Every command at 10^3 .. 10^6 records.  "Literal" cases run the algorithm
// as first written, where it finishes in reasonable time.
//
//   build/release/bin/students_bench --benchmark_filter=Sort
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "console/console.h"
#include "files/export_file.h"
#include "files/students_file.h"
#include "list/build.h"
#include "list/delete.h"
#include "list/digest.h"
#include "list/insert.h"
#include "list/order.h"
#include "list/query.h"
#include "list/row.h"
#include "menu/saved_records.h"
#include "oracle/literal.h"
#include "stats/stats.h"
#include "support/fd_console.h"

namespace {

// With distinct at 0 this gives each number 0..n-1 once, shuffled; otherwise n draws from
// 0..distinct-1, repeats included. Ids(1000, 0) is a permutation of 0..999, Ids(1000, 4) holds
// nothing outside 0..3. The default seed is fixed, so cases that ask for the same n and distinct
// work on the same numbers.
std::vector<int32_t> Ids(std::size_t n, std::size_t distinct, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<int32_t> ids(n);
  for (std::size_t i = 0; i < n; ++i) {
    ids[i] = distinct ? static_cast<int32_t>(rng() % distinct) : static_cast<int32_t>(i);
  }
  if (!distinct) std::shuffle(ids.begin(), ids.end(), rng);
  return ids;
}

// Links one record per number, in the order of ids, and returns the head, or null for no ids; the
// caller frees the list. The last record's next is not set here, so the walks that stop at null
// rely on NewNode leaving it null.
node* Chain(const std::vector<int32_t>& ids) {
  node* head = nullptr;
  node* rear = nullptr;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    node* r = NewNode();
    r->id = ids[i];
    std::snprintf(r->name, sizeof r->name, "S%zu", i % 100000);
    r->sex = static_cast<int32_t>(i % 2);
    r->age = 18 + static_cast<int32_t>(i % 7);
    // Scores cycle through 0.00 to 100.00 in hundredths: record 8550 gets 85.5.
    r->score = static_cast<float>(i % 10001) / 100.0f;
    (head == nullptr ? head : rear->next) = r;
    rear = r;
  }
  return head;
}

std::size_t N(const benchmark::State& st) { return static_cast<std::size_t>(st.range(0)); }

// The list serves only to make the file's bytes and is freed before the timed loop starts.
void Load(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  PutStudentsFile(RowsOf(list));
  DeleteWhole(list);
  TimeLoads(st);
}

// Reads the same rows as Load, from the same seed, so the two times compare directly. Opening and
// closing the file is timed too.
void LiteralLoadFscanf(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  PutStudentsFile(RowsOf(list));
  DeleteWhole(list);
  for (auto _ : st) {
    std::FILE* f = std::fopen("Student_information.txt", "r");
    node* head = LiteralLoad(f);
    std::fclose(f);
    st.PauseTiming();
    DeleteWhole(head);
    st.ResumeTiming();
  }
}

void Print(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  int sink = open("/dev/null", O_WRONLY);
  for (auto _ : st) {
    FdConsole c(-1, sink);
    PrintList(c.io, list);
    // Flushed inside the loop, so each iteration pays for writing out its own rows.
    c.io.out.Flush();
  }
  close(sink);
  DeleteWhole(list);
}

void LiteralPrintPrintf(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : st) {
    for (const node* r = list; r != nullptr; r = r->next) {
      std::fprintf(sink, "%6d %9s   %6d   %6d   %6.2f\n", r->id, r->name, r->sex % 2, r->age,
                   static_cast<double>(r->score));
    }
    std::fflush(sink);
  }
  std::fclose(sink);
  DeleteWhole(list);
}

void Export(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  for (auto _ : st) {
    Console io("");
    WriteFile(io, list);
  }
  DeleteWhole(list);
}

// Times one sort per iteration on a list built once. list is never reassigned, so it must still be
// the head after a sort, with all its records linked behind it.
template <bool kLiteral>
void SortWith(benchmark::State& st, std::size_t distinct) {
  const std::vector<int32_t> ids = Ids(N(st), distinct);
  node* list = Chain(ids);
  for (auto _ : st) {
    st.PauseTiming();
    // Without this, every iteration after the first would sort a list already in order. It
    // restores the numbers only, not names or scores.
    SetIds(list, ids);
    st.ResumeTiming();
    if constexpr (kLiteral) {
      LiteralOrder(list);
    } else {
      benchmark::DoNotOptimize(order(list));
    }
  }
  DeleteWhole(list);
}
void SortDistinct(benchmark::State& st) { SortWith<false>(st, 0); }
// n draws from n/2 numbers: 1000 records over 500 numbers, about two to a number.
void SortHalfShared(benchmark::State& st) { SortWith<false>(st, N(st) / 2); }
// Nearly every record is a duplicate here: of 1000, about 250 share each of the numbers 0 to 3.
void SortFourNumbers(benchmark::State& st) { SortWith<false>(st, 4); }
void LiteralSortDistinct(benchmark::State& st) { SortWith<true>(st, 0); }
void LiteralSortHalfShared(benchmark::State& st) { SortWith<true>(st, N(st) / 2); }

void CreateOrdered(benchmark::State& st) {
  std::string typed;
  // Shifted by one to 1..n, because a line with number 0 closes the input below and no record may
  // carry it.
  for (int32_t id : Ids(N(st), 0)) typed += std::to_string(id + 1) + " Name 1 20 85.5\n";
  typed += "0\n";
  for (auto _ : st) {
    Console io(typed);
    node* head = CreateListO(io);
    st.PauseTiming();
    DeleteWhole(head);
    st.ResumeTiming();
  }
}

// A list of n into a file of n rows, half of whose numbers the list shares.
void Append(benchmark::State& st) {
  std::vector<int32_t> ids = Ids(N(st), 0);
  node* list = Chain(ids);
  // For n = 1000 the list holds 0..999 and the file 500..1499, so 500..999 are in both and 0..499
  // are new to the file.
  for (int32_t& id : ids) id += static_cast<int32_t>(N(st) / 2);
  node* in_file = Chain(ids);
  const std::string file = RowsOf(in_file);
  DeleteWhole(in_file);
  for (auto _ : st) {
    st.PauseTiming();
    // The append changes the file, so it is put back, untimed, before each iteration.
    PutStudentsFile(file);
    st.ResumeTiming();
    Console io("");
    // Made anew each time, so that nothing learned about the file in one iteration helps the next.
    FileMemory memory;
    SkippedRows skipped;
    AddFile(io, list, memory, &skipped);
  }
  DeleteWhole(list);
}

// Destroying uses the list up, so each iteration builds another one with the timer stopped.
template <bool kLiteral>
void DestroyWith(benchmark::State& st) {
  const std::vector<int32_t> ids = Ids(N(st), 0);
  for (auto _ : st) {
    st.PauseTiming();
    node* list = Chain(ids);
    st.ResumeTiming();
    if constexpr (kLiteral) {
      LiteralDeleteWhole(list);
    } else {
      DeleteWhole(list);
    }
  }
}
void Destroy(benchmark::State& st) { DestroyWith<false>(st); }
void LiteralDestroy(benchmark::State& st) { DestroyWith<true>(st); }

void Statistics(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  for (auto _ : st) {
    // DoNotOptimize keeps the compiler from dropping results that nobody reads; the four figures
    // are timed as one.
    benchmark::DoNotOptimize(Population(list));
    benchmark::DoNotOptimize(Average(list));
    benchmark::DoNotOptimize(Max(list));
    benchmark::DoNotOptimize(NotPass(list));
  }
  DeleteWhole(list);
}

void FindMissing(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  // The numbers are 0..n-1, so -1 is never found and no match can end the search early.
  for (auto _ : st) benchmark::DoNotOptimize(IdFind(list, -1));
  DeleteWhole(list);
}

// Inserts past the end by number, then deletes it again by number: two walks.
void InsertAndDelete(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  Console io("");
  for (auto _ : st) {
    node* q = NewNode();
    // Above every number in the list, so the delete takes out just this record and the next
    // iteration starts with n records again.
    q->id = INT32_MAX;
    list = InsertList(list, q);
    list = DeleteId(io, list, INT32_MAX);
  }
  DeleteWhole(list);
}

// A load as at a terminal: its status line, and the records' hashes that a
// quit compares with.  Beside Load, the cost of telling.
void LoadAtTerminal(benchmark::State& st) {
  node* list = Chain(Ids(N(st), 0));
  PutStudentsFile(RowsOf(list));
  DeleteWhole(list);
  for (auto _ : st) {
    Console io("");
    Output status;
    // Set before ReadFile, since the load is what reports to it.
    io.status = &status;
    node* head = ReadFile(io);
    SavedRecords saved;
    saved.Take(head);
    benchmark::DoNotOptimize(&saved);
    st.PauseTiming();
    DeleteWhole(head);
    st.ResumeTiming();
  }
}

// Powers of ten, and doublings up to a million to show how time grows.
void Sizes(benchmark::internal::Benchmark* b) {
  // The doublings start at 125000 so that they land on 1000000, which ends both series.
  for (int64_t n : {1000, 10000, 100000, 125000, 250000, 500000, 1000000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}
// The same, on to four million, for the commands whose growth per doubling
// matters at scale (load, sort, export, append).
void GrowthSizes(benchmark::internal::Benchmark* b) {
  // Arg adds to the sizes already set, so these two carry the doublings on from 1000000.
  Sizes(b);
  b->Arg(2000000)->Arg(4000000);
}
void SmallSizes(benchmark::internal::Benchmark* b) {
  // The multiplier has to come before Range, which uses the one in force: 10 gives just 1000 and
  // 10000, while the default of 8 would put 4096 between them.
  b->RangeMultiplier(10)->Range(1000, 10000)->Unit(benchmark::kMillisecond);
}

// BENCHMARK registers its function during static initialization, so all cases are known before
// main starts.
BENCHMARK(Load)->Apply(GrowthSizes);
BENCHMARK(LoadAtTerminal)->Apply(Sizes);
BENCHMARK(LiteralLoadFscanf)->Apply(Sizes);
BENCHMARK(Print)->Apply(Sizes);
BENCHMARK(LiteralPrintPrintf)->Apply(Sizes);
BENCHMARK(Export)->Apply(GrowthSizes);
BENCHMARK(SortDistinct)->Apply(GrowthSizes);
BENCHMARK(SortHalfShared)->Apply(Sizes);
BENCHMARK(SortFourNumbers)->Apply(Sizes);
BENCHMARK(LiteralSortDistinct)->Apply(SmallSizes);
BENCHMARK(LiteralSortHalfShared)->Apply(SmallSizes);
BENCHMARK(CreateOrdered)->Apply(Sizes);
BENCHMARK(Append)->Apply(GrowthSizes);
BENCHMARK(Destroy)->Apply(Sizes);
BENCHMARK(LiteralDestroy)->Apply(SmallSizes);
BENCHMARK(Statistics)->Apply(Sizes);
BENCHMARK(FindMissing)->Apply(Sizes);
BENCHMARK(InsertAndDelete)->Apply(Sizes);

}  // namespace

// The file commands work in the current directory: run them in a scratch one.
int main(int argc, char** argv) {
  // mkdtemp replaces the six X's in place, so dir afterwards holds the name of the new directory.
  std::string dir = (std::filesystem::temp_directory_path() / "students-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  std::filesystem::path old = std::filesystem::current_path();
  // Must come before any benchmark runs: they open Student_information.txt by its bare name and
  // would overwrite one in the caller's directory.
  std::filesystem::current_path(dir);
  // Initialize takes the flags it knows out of argv; what is left over is reported as
  // unrecognized.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Leaves the scratch directory before deleting it, so the process does not stand in a removed
  // one.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  return 0;
}
