// Fuzzes the fast record scanner against the general readers it stands in
// for: wherever it takes a record line, the general readers must read the
// same fields from the same text, take the same bytes and count the same
// lines; wherever it declines, it must have taken and changed nothing.
//
// The first byte says how many bytes each read of the input gives (so that
// the bytes fetched end anywhere in a row); the second whether the rest is
// the text itself or a recipe for rows in the program's layout with a few
// bytes edited, which keeps nearly every run at the layout's edge; and, in
// its next bit, whether the text comes as a UTF-8 file's comes, in which a
// kUnconvertible stands for a character GBK cannot hold and makes its name
// one that is refused.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/input.h"
#include "console/reader.h"
#include "console/terminal.h"
#include "files/rows/record_line.h"
#include "files/rows/record_scan.h"
#include "files/students_file.h"
#include "list/row.h"

namespace {

struct Bytes {
  const uint8_t* p;
  std::size_t left;
  unsigned Next() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  uint32_t Word() {
    return Next() | Next() << 8 | Next() << 16 | static_cast<uint32_t>(Next()) << 24;
  }
};

// A number of any width, mostly short: the high bits shifted away.
int32_t Number(Bytes& b) { return static_cast<int32_t>(b.Word()) >> (b.Next() % 32); }

// Student numbers at the edges of the fast paths' widths: the range's ends,
// ten digits and nine, and a school's 2024010001.
int32_t EdgeNumber(Bytes& b) {
  static const int32_t kEdges[] = {INT32_MIN,  INT32_MIN + 1, INT32_MAX,  INT32_MAX - 1,
                                   1000000000, 999999999,     -999999999, -1000000000,
                                   100000000,  99999999,      -99999999,  2024010001};
  return kEdges[b.Next() % (sizeof kEdges / sizeof kEdges[0])];
}

// Ten digits just beyond the range, for a number's text.
const char* const kBeyond[] = {"2147483648", "-2147483649", "9999999999", "4294967296",
                               "-4294967296"};

// Rows as the program writes them, then edited: bytes replaced, put in or
// taken out, line ends changed.  Names draw on letters, digits, bytes that
// go on a number, GBK's, and the mark of a character GBK lacks.
std::string Recipe(Bytes& b) {
  static const char kNameBytes[] = {
      'A', 'B', 'Z', 'a',    'z',    '0',    '9',    '-',
      '+', '.', 'e', '\xB0', '\xA1', '\xCD', '\xF5', static_cast<char>(kUnconvertible)};
  std::string text;
  for (unsigned rows = 1 + b.Next() % 4; rows > 0 && b.left > 0; --rows) {
    const unsigned kind = b.Next();
    node r{};
    r.id = kind & 64 ? EdgeNumber(b) : Number(b);
    const std::size_t len = b.Next() % 21;
    for (std::size_t i = 0; i < len && i < kNameSize - 1; ++i) {
      const unsigned c = b.Next();
      r.name[i] = kind & 1 ? static_cast<char>(c) : kNameBytes[c % sizeof kNameBytes];
      if (r.name[i] == '\0') r.name[i] = 'N';
    }
    r.sex = kind & 2 ? Number(b) : static_cast<int32_t>(b.Next() % 3) - 1;
    r.age = kind & 4 ? Number(b) : static_cast<int32_t>(b.Next());
    if (kind & 8) {
      const uint32_t bits = b.Word();
      std::memcpy(&r.score, &bits, sizeof bits);
    } else {
      r.score = static_cast<float>(static_cast<int16_t>(b.Next() | b.Next() << 8)) / 100.0f;
    }
    char row[kMaxRow];
    std::string line(row, FormatRow(r, row));
    if ((kind & 128) && line[0] != ' ') {
      line.replace(0, line.find(' '), kBeyond[b.Next() % (sizeof kBeyond / sizeof kBeyond[0])]);
    }
    if (kind & 16) line.insert(line.size() - 1, "\r");
    if (kind & 32) line.back() = '\r';
    for (unsigned edits = b.Next() % 4; edits > 0; --edits) {
      const std::size_t at = b.Next() % (line.size() + 1);
      const unsigned op = b.Next();
      const char c = static_cast<char>(b.Next());
      if (op % 3 == 0 && at < line.size()) line[at] = c;
      if (op % 3 == 1) line.insert(at, 1, c);
      if (op % 3 == 2 && at < line.size()) line.erase(at, 1);
    }
    text += line;
  }
  return text;
}

struct Pieces {
  std::string_view text;
  std::size_t chunk;
  std::size_t given = 0;
  static long Read(void* self, char* buf, std::size_t n) {
    auto* p = static_cast<Pieces*>(self);
    n = std::min({n, p->chunk, p->text.size() - p->given});
    std::memcpy(buf, p->text.data() + p->given, n);
    p->given += n;
    return static_cast<long>(n);
  }
};

bool SameRecord(const node& a, const node& b) {
  return a.id == b.id && std::strcmp(a.name, b.name) == 0 && a.sex == b.sex && a.age == b.age &&
         std::memcmp(&a.score, &b.score, sizeof a.score) == 0;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t chunk = data[0] == 0 ? std::size_t{1} << 20 : data[0];
  Bytes rest{data + 2, size - 2};
  const std::string text = data[1] % 2 == 0
                               ? std::string(reinterpret_cast<const char*>(rest.p), rest.left)
                               : Recipe(rest);
  // `fast` gets the text in pieces and meets the scanner first; `general`
  // has it whole and only the general readers.
  Pieces pieces{text, chunk};
  Input fast(Pieces::Read, &pieces, nullptr);
  Input general(text);
  fast.marks_unconvertible = general.marks_unconvertible = (data[1] & 2) != 0;
  node a{};
  node b{};
  for (node* r : {&a, &b}) {
    std::strcpy(r->name, "stale");
    r->id = r->sex = r->age = 77;
  }
  auto taken = [&] { return pieces.given - fast.Buffered().size(); };
  for (int k = 0; k < 64; ++k) {
    // As the loader does: a byte looked at first, which fetches.
    const bool more = fast.Peek() >= 0;
    Check(more == (general.Peek() >= 0));
    if (!more) break;
    const std::size_t at = taken();
    const long lines = fast.line_breaks;
    const bool after_cr = fast.after_cr;
    const node before = a;
    LineResult res;
    if (ScanRecordLine(fast, &a)) {
      res = LineResult::kRecord;
      Check(ReadRecordFields(general, &b) == LineResult::kRecord);
    } else {
      Check(taken() == at && fast.line_breaks == lines && fast.after_cr == after_cr);
      Check(SameRecord(before, a) && std::memcmp(before.name, a.name, kNameSize) == 0);
      res = ReadRecordFields(fast, &a);
      Check(ReadRecordFields(general, &b) == res);
    }
    Check(SameRecord(a, b));
    Check(taken() == text.size() - general.Buffered().size());
    Check(fast.line_breaks == general.line_breaks && fast.after_cr == general.after_cr);
    if (res != LineResult::kRecord) break;
  }
  return 0;
}
