// What the benchmarks share: the students file written from a list or from
// bytes, the numbers of a list set back, and the timed load.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "files/students_file.h"
#include "list/delete.h"
#include "list/node.h"
#include "list/row.h"

// The rows the program writes for the list.
inline std::string RowsOf(const node* head) {
  std::string all;
  for (const node* r = head; r != nullptr; r = r->next) {
    char row[kMaxRow];
    all.append(row, FormatRow(*r, row));
  }
  return all;
}

inline void PutStudentsFile(const std::string& bytes) {
  std::ofstream("Student_information.txt", std::ios::binary | std::ios::trunc) << bytes;
}

// The list's numbers back to `ids`, in list order (after a sort).
inline void SetIds(node* head, const std::vector<int32_t>& ids) {
  std::size_t i = 0;
  for (node* r = head; r != nullptr; r = r->next) r->id = ids[i++];
}

// Loads the students file in each iteration; freeing the list is not timed.
inline void TimeLoads(benchmark::State& st) {
  for (auto _ : st) {
    Console io("");
    node* head = ReadFile(io);
    st.PauseTiming();
    DeleteWhole(head);
    st.ResumeTiming();
  }
}
