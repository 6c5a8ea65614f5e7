// make-students [SHAPE] N [DISTINCT]: writes N record rows to standard
// output, as the append command writes them, in one of four shapes:
//
//   dense   (the default) student numbers 1..N in random order, or drawn
//           from 1..DISTINCT when it is given; names S0, S1, ...
//   roster  ten-digit numbers YYYYCCCNNN (year, class, seat) as Chinese
//           schools give them: classes of 30 to 50 seats in seat order, the
//           classes shuffled; Chinese names of two to four characters (GBK)
//   spread  numbers over the whole 32-bit range, negatives included, one
//           row in twenty taking the number of an earlier row; names half
//           ASCII, half Chinese
//   shared  the roster's numbers and names, every other row (on average)
//           taking the number of an earlier row: about half the numbers
//           shared, as when a class's records are entered again
//
// The same arguments always give the same bytes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "list/node.h"
#include "list/row.h"
#include "os/os.h"

namespace {

std::string Gbk(std::string_view utf8) {
  os::Converter c;
  if (!c.Open("GBK", "UTF-8")) return "?";
  std::string out(utf8.size() * 2 + 8, '\0');
  std::size_t used = 0;
  std::size_t made = 0;
  c.Convert(utf8.data(), utf8.size(), &used, out.data(), out.size(), &made);
  out.resize(made);
  return out;
}

std::vector<std::string> GbkAll(std::initializer_list<const char*> utf8) {
  std::vector<std::string> gbk;
  for (const char* s : utf8) gbk.push_back(Gbk(s));
  return gbk;
}

class Names {
 public:
  explicit Names(std::mt19937& rng) : rng_(rng) {}

  // A surname of one character (or now and then two) and one or two given
  // characters: two to four characters, at most eight bytes.
  std::string Chinese() {
    static const std::vector<std::string> kSurnames =
        GbkAll({"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐",
                "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁",
                "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹", "彭", "曾"});
    static const std::vector<std::string> kCompound = GbkAll({"欧阳", "司马", "诸葛", "上官"});
    static const std::vector<std::string> kGiven =
        GbkAll({"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                "杰", "娟", "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华",
                "玉", "兰", "文", "辉", "鑫", "宇", "浩", "然", "子", "涵", "欣", "怡",
                "梓", "轩", "博", "诗", "雨", "晨", "思", "佳", "嘉", "俊", "一", "可"});
    std::string name = rng_() % 40 == 0 ? Pick(kCompound) : Pick(kSurnames);
    for (unsigned k = 1 + rng_() % 2; k > 0; --k) name += Pick(kGiven);
    return name;
  }

  // Pinyin-like, as a transliterated or foreign student's name is typed.
  std::string Ascii() {
    static const std::vector<std::string> kSyllables = {
        "Wang", "Li",   "Zhang", "Liu", "Chen", "Yang",  "Huang", "Zhao", "Wu",   "Zhou", "Xu",
        "Sun",  "Ma",   "Zhu",   "Hu",  "Guo",  "He",    "Lin",   "Luo",  "Tom",  "Anna", "Ali",
        "Wei",  "Fang", "Na",    "Min", "Jing", "Qiang", "Lei",   "Jun",  "Yong", "Yan",  "Jie"};
    std::string name = Pick(kSyllables);
    for (unsigned k = rng_() % 3; k > 0; --k) name += Pick(kSyllables);
    return name.substr(0, kNameSize - 1);
  }

 private:
  const std::string& Pick(const std::vector<std::string>& from) {
    return from[rng_() % from.size()];
  }
  std::mt19937& rng_;
};

struct Rows {
  std::vector<int32_t> ids;
  std::vector<std::string> names;
};

Rows Dense(long n, long distinct, std::mt19937& rng) {
  Rows rows;
  for (long i = 0; i < n; ++i) {
    rows.ids.push_back(distinct > 0 ? 1 + static_cast<int32_t>(rng() % distinct)
                                    : static_cast<int32_t>(i + 1));
    rows.names.push_back("S" + std::to_string(i % 1000000));
  }
  if (distinct == 0) std::shuffle(rows.ids.begin(), rows.ids.end(), rng);
  return rows;
}

// Years count down from 2026, so that 999 classes a year keep every number
// at ten digits and within 32 bits up to 20,000,000 rows.
Rows Roster(long n, std::mt19937& rng) {
  std::vector<std::vector<int32_t>> classes;
  for (long made = 0, k = 0; made < n; ++k) {
    const long year = 2026 - k / 999;
    const long cls = 1 + k % 999;
    const long seats = std::min<long>(30 + static_cast<long>(rng() % 21), n - made);
    std::vector<int32_t> block;
    for (long seat = 1; seat <= seats; ++seat) {
      block.push_back(static_cast<int32_t>(year * 1000000 + cls * 1000 + seat));
    }
    classes.push_back(std::move(block));
    made += seats;
  }
  std::shuffle(classes.begin(), classes.end(), rng);
  Rows rows;
  Names names(rng);
  for (const auto& block : classes) {
    for (int32_t id : block) {
      rows.ids.push_back(id);
      rows.names.push_back(names.Chinese());
    }
  }
  return rows;
}

Rows Spread(long n, std::mt19937& rng) {
  Rows rows;
  Names names(rng);
  for (long i = 0; i < n; ++i) {
    const bool repeated = i > 0 && rng() % 20 == 0;
    rows.ids.push_back(repeated ? rows.ids[rng() % static_cast<unsigned long>(i)]
                                : static_cast<int32_t>(rng()));
    rows.names.push_back(rng() % 2 == 0 ? names.Ascii() : names.Chinese());
  }
  return rows;
}

Rows Shared(long n, std::mt19937& rng) {
  Rows rows = Roster(n, rng);
  for (std::size_t i = 1; i < rows.ids.size(); ++i) {
    if (rng() % 2 == 0) rows.ids[i] = rows.ids[rng() % i];
  }
  return rows;
}

int Usage() {
  std::fprintf(stderr, "usage: make-students [dense|roster|spread|shared] N [DISTINCT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view shape = "dense";
  if (argc > 1 && (std::isalpha(static_cast<unsigned char>(argv[1][0])) != 0)) {
    shape = argv[1];
    --argc;
    ++argv;
  }
  if (argc < 2) return Usage();
  const long n = std::atol(argv[1]);
  const long distinct = argc > 2 ? std::atol(argv[2]) : 0;
  std::mt19937 rng(2026);
  Rows rows;
  if (shape == "dense") {
    rows = Dense(n, distinct, rng);
  } else if (shape == "roster") {
    rows = Roster(n, rng);
  } else if (shape == "spread") {
    rows = Spread(n, rng);
  } else if (shape == "shared") {
    rows = Shared(n, rng);
  } else {
    return Usage();
  }
  std::string out;
  for (std::size_t i = 0; i < rows.ids.size(); ++i) {
    node r{};
    r.id = rows.ids[i];
    rows.names[i].copy(r.name, kNameSize - 1);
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
