// Loading a students file shaped like a real class list, in each encoding a
// students file may have: ten-digit student numbers, one in ten of them
// repeated, Chinese names of two to four characters and now and then a
// transliterated one with its middle dot.  The UTF-8 files hold the same rows
// as the GBK one, as an editor would save them.
//
//   build/release/bin/students_bench --benchmark_filter=ClassLoad
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "console/console.h"
#include "files/students_file.h"
#include "list/row.h"
#include "os/os.h"

namespace {

std::string Convert(std::string_view in, const char* to, const char* from) {
  os::Converter c;
  if (!c.Open(to, from)) return "";
  std::string out(in.size() * 2 + 16, '\0');
  std::size_t used, made;
  c.Convert(in.data(), in.size(), &used, out.data(), out.size(), &made);
  out.resize(made);
  return out;
}

// Each name of `utf8` in GBK.
std::vector<std::string> InGbk(std::initializer_list<const char*> utf8) {
  std::vector<std::string> gbk;
  for (const char* name : utf8) gbk.push_back(Convert(name, "GBK", "UTF-8"));
  return gbk;
}

// The rows as the program writes them, in GBK.
std::string ClassRowsGbk(std::size_t n) {
  static const std::vector<std::string> kSurnames =
      InGbk({"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴",   "周",   "徐",
             "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "欧阳", "司马", "诸葛"});
  static const std::vector<std::string> kGiven =
      InGbk({"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
             "杰", "娟", "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华",
             "玉", "兰", "文", "辉", "鑫", "宇", "浩", "然", "子", "涵", "欣", "怡"});
  static const std::vector<std::string> kTransliterated =
      InGbk({"阿依古丽·买买提", "迪丽·热巴", "古丽·艾力"});
  std::mt19937 rng(2026);
  std::string rows;
  for (std::size_t i = 0; i < n; ++i) {
    std::string name;
    if (rng() % 50 == 0) {
      name = kTransliterated[rng() % kTransliterated.size()];
    } else {
      name = kSurnames[rng() % kSurnames.size()];
      for (unsigned k = 1 + rng() % 2; k > 0; --k) name += kGiven[rng() % kGiven.size()];
    }
    node r{};
    name.copy(r.name, kNameSize - 1);
    const std::size_t seat = rng() % 10 == 0 ? rng() % (i + 1) : i;
    r.id = static_cast<int32_t>(2023000000 + seat);
    r.sex = static_cast<int32_t>(rng() % 2);
    r.age = 17 + static_cast<int32_t>(rng() % 8);
    r.score = static_cast<float>(rng() % 10001) / 100.0f;
    char row[kMaxRow];
    rows.append(row, FormatRow(r, row));
  }
  return rows;
}

void LoadFile(benchmark::State& st, const std::string& bytes) {
  PutStudentsFile(bytes);
  TimeLoads(st);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes.size()));
}

std::size_t N(const benchmark::State& st) { return static_cast<std::size_t>(st.range(0)); }

void ClassLoadGbk(benchmark::State& st) { LoadFile(st, ClassRowsGbk(N(st))); }
void ClassLoadUtf8(benchmark::State& st) {
  LoadFile(st, Convert(ClassRowsGbk(N(st)), "UTF-8", "GBK"));
}
void ClassLoadUtf8WithBom(benchmark::State& st) {
  LoadFile(st, "\xEF\xBB\xBF" + Convert(ClassRowsGbk(N(st)), "UTF-8", "GBK"));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 10000, 100000, 1000000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(ClassLoadGbk)->Apply(Sizes);
BENCHMARK(ClassLoadUtf8)->Apply(Sizes);
BENCHMARK(ClassLoadUtf8WithBom)->Apply(Sizes);

}  // namespace
