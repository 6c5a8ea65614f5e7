// A school's class lists as a spreadsheet saves them, read into records,
// beside the load of the same rows from the students file; and the list
// written back as a spreadsheet's CSV.  The records: ten-digit numbers
// YYYYCCCNNN in class blocks of 30 to 50 seats, one in ten repeated, Chinese
// names of two to four characters.  The CSV is what LibreOffice writes for
// them (UTF-8 with a byte-order mark, LF, scores as shown: 88.5, 75); the
// students file holds the rows the program writes, in UTF-8 with a mark, as
// an append to a UTF-8 file leaves them.
//
// The command line's import (sheet_commands.h) of the sheet into an empty
// students file is timed beside what it stands for: a load of the same
// rows and their append, 8 2, into an empty file, both where nobody reads
// status lines and where somebody does (the append then sorts out the
// skipped rows, as the import always does to name them).
//
//   build/release/bin/students_bench --benchmark_filter=Sheet
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "charset/gbk.h"
#include "list/delete.h"
#include "list/row.h"
#include "os/os.h"
#include "sheet/read_sheet.h"
#include "sheet/sheet_commands.h"
#include "sheet/write_sheet.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string Converted(std::string_view in, const char* to, const char* from) {
  os::Converter c;
  if (!c.Open(to, from)) return "";
  std::string out(in.size() * 2 + 16, '\0');
  std::size_t used = 0;
  std::size_t made = 0;
  c.Convert(in.data(), in.size(), &used, out.data(), out.size(), &made);
  out.resize(made);
  return out;
}

std::vector<std::string> InGbk(std::initializer_list<const char*> utf8) {
  std::vector<std::string> gbk;
  for (const char* s : utf8) gbk.push_back(Converted(s, "GBK", "UTF-8"));
  return gbk;
}

node* Roster(std::size_t n) {
  static const std::vector<std::string> kSurnames =
      InGbk({"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴",   "周",   "徐",
             "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "欧阳", "司马", "诸葛"});
  static const std::vector<std::string> kGiven =
      InGbk({"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
             "杰", "娟", "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华",
             "玉", "兰", "文", "辉", "鑫", "宇", "浩", "然", "子", "涵", "欣", "怡"});
  std::mt19937 rng(2026);
  std::vector<std::vector<int32_t>> classes;
  for (std::size_t made = 0, k = 0; made < n; ++k) {
    const auto year = static_cast<int32_t>(2026 - k / 999);
    const auto cls = static_cast<int32_t>(1 + k % 999);
    classes.emplace_back();
    for (int32_t seat = 1, seats = 30 + static_cast<int32_t>(rng() % 21); seat <= seats; ++seat) {
      classes.back().push_back(year * 1000000 + cls * 1000 + seat);
    }
    made += classes.back().size();
  }
  std::shuffle(classes.begin(), classes.end(), rng);
  std::vector<int32_t> ids;
  for (const auto& c : classes) ids.insert(ids.end(), c.begin(), c.end());
  ids.resize(n);
  node* head = nullptr;
  node* rear = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    node* r = NewNode();
    r->id = rng() % 10 == 0 ? ids[rng() % (i + 1)] : ids[i];
    std::string name = kSurnames[rng() % kSurnames.size()];
    for (unsigned k = 1 + rng() % 2; k > 0; --k) name += kGiven[rng() % kGiven.size()];
    name.copy(r->name, kNameSize - 1);
    r->sex = static_cast<int32_t>(rng() % 2);
    r->age = 17 + static_cast<int32_t>(rng() % 8);
    r->score = static_cast<float>(rng() % 10001) / 100.0f;
    (head == nullptr ? head : rear->next) = r;
    rear = r;
  }
  return head;
}

// As LibreOffice saves the sheet: numbers shown in the least digits.
std::string LibreOfficeCsv(const node* head) {
  std::string csv = kBom + "学号,姓名,性别,年龄,成绩\n";
  for (const node* r = head; r != nullptr; r = r->next) {
    char row[128];
    std::snprintf(row, sizeof row, "%d,%s,%d,%d,%g\n", r->id,
                  Converted(r->name, "UTF-8", "GBK").c_str(), r->sex, r->age,
                  static_cast<double>(r->score));
    csv += row;
  }
  return csv;
}

std::size_t N(const benchmark::State& st) { return static_cast<std::size_t>(st.range(0)); }

void SheetRead(benchmark::State& st) {
  node* list = Roster(N(st));
  const std::string csv = LibreOfficeCsv(list);
  DeleteWhole(list);
  std::FILE* f = std::fopen("class.csv", "wb");
  std::fwrite(csv.data(), 1, csv.size(), f);
  std::fclose(f);
  for (auto _ : st) {
    os::File file;
    file.Open("class.csv", os::Mode::kRead, os::Role::kStudents);
    node* head = nullptr;
    const SheetReading reading = ReadSheet(file, &head);
    st.PauseTiming();
    if (reading.fault != SheetFault::kNone || reading.rows != N(st)) st.SkipWithError("not read");
    DeleteWhole(head);
    st.ResumeTiming();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * csv.size()));
}

void SheetLoadSameRows(benchmark::State& st) {
  node* list = Roster(N(st));
  const std::string rows = kBom + Converted(RowsOf(list), "UTF-8", "GBK");
  DeleteWhole(list);
  PutStudentsFile(rows);
  TimeLoads(st);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * rows.size()));
}

bool WriteToFile(void* file, const char* bytes, std::size_t n) {
  return static_cast<os::File*>(file)->WriteAll(bytes, n);
}

// Without the export's sync and rename, which are the export file's.
void SheetWrite(benchmark::State& st) {
  node* list = Roster(N(st));
  for (auto _ : st) {
    os::File file;
    file.Open("class.csv", os::Mode::kWrite, os::Role::kExport);
    file.Truncate(0);
    if (WriteSheet(list, WriteToFile, &file).end != SheetWriting::End::kWritten) {
      st.SkipWithError("not written");
    }
  }
  DeleteWhole(list);
}

void PutSheet(const std::string& csv) {
  std::FILE* f = std::fopen("class.csv", "wb");
  std::fwrite(csv.data(), 1, csv.size(), f);
  std::fclose(f);
}

// --import class.csv into an empty students file, whole: the sheet read,
// the numbers decided, the journal written, synced and applied.
void SheetImport(benchmark::State& st) {
  node* list = Roster(N(st));
  PutSheet(LibreOfficeCsv(list));
  DeleteWhole(list);
  for (auto _ : st) {
    st.PauseTiming();
    PutStudentsFile("");
    st.ResumeTiming();
    Console io("");
    Output out;
    if (ImportSheet(io, out, "class.csv") != 0) st.SkipWithError("not imported");
  }
}

// 1 4 of a students file of the same records in UTF-8 with a mark, as the
// sheet is and as SheetLoadSameRows loads them, then 8 2 of that list
// into an empty students file, and the list given back.  With range(1),
// status lines are read.
void SheetLoadThenAppend(benchmark::State& st) {
  node* list = Roster(N(st));
  const std::string rows = kBom + Converted(RowsOf(list), "UTF-8", "GBK");
  DeleteWhole(list);
  Output status;
  for (auto _ : st) {
    st.PauseTiming();
    PutStudentsFile(rows);
    st.ResumeTiming();
    Console io("");
    if (st.range(1) != 0) io.status = &status;
    node* head = ReadFile(io);
    st.PauseTiming();
    PutStudentsFile("");
    st.ResumeTiming();
    FileMemory memory;
    SkippedRows skipped;
    if (!AddFile(io, head, memory, &skipped)) st.SkipWithError("not appended");
    // The import gives its records back too.
    DeleteWhole(head);
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 1000000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(SheetRead)->Apply(Sizes);
BENCHMARK(SheetLoadSameRows)->Apply(Sizes);
BENCHMARK(SheetWrite)->Apply(Sizes);
BENCHMARK(SheetImport)->Apply(Sizes);
BENCHMARK(SheetLoadThenAppend)
    ->ArgsProduct({{1000, 1000000}, {0, 1}})
    ->ArgNames({"", "status"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
