// The fast record scanner against the general readers it stands in for.  A
// row in the program's layout, or one edit away from it, must give the same
// fields, take the same bytes and count the same lines, wherever the bytes
// fetched so far end; and the line a message names counts the rows the
// scanner took.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "console/reader.h"
#include "files/rows/record_line.h"
#include "files/students_file.h"
#include "list/row.h"
#include "support/fake_terminal.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/rows.h"
#include "support/session.h"

namespace {

const char* Name(LineResult r) {
  switch (r) {
    case LineResult::kRecord:
      return "record";
    case LineResult::kCutShort:
      return "cut short";
    case LineResult::kEnd:
      return "end";
    case LineResult::kBad:
      return "bad";
    case LineResult::kNameNotGbk:
      return "name not GBK";
  }
  return "?";
}

// Each record line read from `text`, as the loader reads them (a byte
// looked at first, one record reused as the append reuses it), up to the
// first that is not a whole record: its result, every field (the score's
// bits), the bytes taken and the line ends counted.
std::string Readings(std::string_view text, std::size_t chunk, bool fast) {
  // At most `chunk` bytes a read, so that the bytes fetched end anywhere in
  // a row.
  FakeTerminal source{std::string(text), 0, chunk, {}};
  Input in(FakeTerminal::Read, &source, nullptr);
  node r{};
  std::strcpy(r.name, "stale");
  r.id = r.sex = r.age = 77;
  r.score = 7.5f;
  std::string all;
  for (int k = 0; k < 8 && in.Peek() >= 0; ++k) {
    const LineResult res = fast ? ReadRecordLine(in, &r) : ReadRecordFields(in, &r);
    uint32_t bits;
    std::memcpy(&bits, &r.score, sizeof bits);
    char line[160];
    std::snprintf(line, sizeof line, "%s: %d [", Name(res), r.id);
    all += line;
    all += r.name;
    std::snprintf(line, sizeof line, "] %d %d %08" PRIx32 "; taken %zu, %ld lines, cr %d\n", r.sex,
                  r.age, bits, source.at - in.Buffered().size(), in.line_breaks,
                  in.after_cr ? 1 : 0);
    all += line;
    if (res != LineResult::kRecord) break;
  }
  return all;
}

// The scanner's readings against the general readers', for bytes fetched
// whole and in pieces of each of `chunks`.
::testing::AssertionResult ReadsAlike(const std::string& text,
                                      std::initializer_list<std::size_t> chunks) {
  const std::string want = Readings(text, text.size() + 1, false);
  for (std::size_t chunk : chunks) {
    const std::string got = Readings(text, chunk, true);
    if (got != want) {
      return ::testing::AssertionFailure() << "pieces of " << chunk << " bytes, text:\n"
                                           << text << "\n--- general readers:\n"
                                           << want << "--- with the scanner:\n"
                                           << got;
    }
  }
  return ::testing::AssertionSuccess();
}

// Rows as the program writes them, each field at and past its width: numbers
// of one to eleven places and signs, the range's ends and ten digits just
// beyond them, names of no byte to ten and of 19, sex and age of
// one, two, three and seven places, scores small, wide, negative, zero with
// its sign, and beyond the field.
std::vector<std::string> ProgramRows() {
  const float inf = std::numeric_limits<float>::infinity();
  const node records[] = {
      Record(1, "A", 1, 19, 90.5f),
      Record(-1, "Li", 0, 20, 0),
      Record(0, "ABCDEFGHI", 1, 7, 99.99f),
      Record(12345, "ABCDEFGH", 0, 99, 100),
      Record(123456, Gbk("王小二").c_str(), 1, 100, 999.99f),
      Record(-99999, "AB", 1, -5, -0.5f),
      Record(999999, "Q", 0, 0, -0.0f),
      Record(1234567, "ABCDEFGHI", 1, 19, 60),
      Record(-123456, "Z", 0, 123456, -99.99f),
      Record(12345678, "Wang", 1, 20, 59.5f),
      Record(-1234567, "X", 1, 1234567, 1000),
      Record(123456789, "Y", 0, 21, 12345.67f),
      Record(-12345678, "ABCDEFGHIJ", 1, 22, 5),
      Record(2147483647, "M", 0, -2147483647 - 1, 0.01f),
      Record(-2147483647 - 1, "N", 1, 2147483647, -1000.5f),
      Record(2024010001, Gbk("李雷").c_str(), 1, 19, 88.5f),
      Record(1000000000, "ABCDEFGHI", 0, 20, 0),
      Record(-999999999, "O", 1, 21, 60),
      Record(-1000000000, "P", 0, 22, 61),
      Record(-2147483647, "R", 1, 23, 62),
      Record(42, "", 1, 18, 77),
      Record(64, "AAAAAAAAA", 1, 19, inf),
      Record(7, "tab", 0, 20, 3.4e38f),
      Record(8, "ABCDEFGHIJKLMNOPQRS", 1, 20, 80),
      Record(9, Gbk("一二三四五六七八九").c_str(), 0, 21, 81),
  };
  std::vector<std::string> rows;
  for (const node& r : records) rows.push_back(RowOf(r));
  // Ten digits just beyond the range, laid out as a row would be.
  const std::string tail = RowOf(Record(2147483647, "M", 0, 20, 1)).substr(10);
  for (const char* beyond :
       {"2147483648", "-2147483649", "9999999999", "-9999999999", "4294967296"}) {
    rows.push_back(beyond + tail);
  }
  return rows;
}

TEST(RecordScan, ProgramRowsReadAsTheGeneralReadersReadThemWhereverTheBufferEnds) {
  const std::vector<std::string> rows = ProgramRows();
  std::string all;
  for (const std::string& row : rows) {
    // Alone, without its line break, with CR LF, with a lone CR, and
    // followed by the next rows.
    for (const std::string& text :
         {row, row.substr(0, row.size() - 1), row.substr(0, row.size() - 1) + "\r\n",
          row.substr(0, row.size() - 1) + "\r" + rows[0], row + "  \n\n" + rows[1]}) {
      for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
        EXPECT_TRUE(ReadsAlike(text, {chunk}));
      }
    }
    all += row;
  }
  EXPECT_TRUE(ReadsAlike(all, {7, 44, 45, 47, 100, 1 << 16}));
}

// Every row one byte away from the layout: a byte replaced, taken out or put
// in at every place, with bytes that end a field, continue a number, stand
// just outside the digits, or start a word (a name touching the number, a
// sign inside a field, a score without its point, a row run into the next,
// a byte one bit from a blank).
TEST(RecordScan, RowsOneEditFromTheLayoutReadAsTheGeneralReadersReadThem) {
  static const char kBytes[] =
      " \t\n\r\v\f\0"
      "059/:-+.Aex\xB0\xFF!";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  const std::vector<std::string> rows = ProgramRows();
  for (const std::string& row : rows) {
    std::vector<std::string> edits;
    for (std::size_t at = 0; at <= row.size(); ++at) {
      for (char c : bytes) {
        if (at < row.size()) {
          std::string replaced = row;
          replaced[at] = c;
          edits.push_back(replaced);
        }
        std::string inserted = row;
        inserted.insert(at, 1, c);
        edits.push_back(inserted);
      }
      if (at < row.size()) edits.push_back(std::string(row).erase(at, 1));
    }
    for (const std::string& edit : edits) {
      const std::string text = edit + rows[0];
      ASSERT_TRUE(ReadsAlike(text, {text.size() + 1, edit.size(), 44, 46, 47}));
    }
  }
}

class LineNumbers : public InTempDir {};

std::string BadLineLoaded(long line) {
  return Gbk("学生文件第" + std::to_string(line) + "行无法读取，只载入了此前的记录\n");
}
std::string BadLineNotAppended(long line) {
  return Gbk("学生文件第" + std::to_string(line) + "行无法读取，未追加任何记录\n");
}

// The line a message names counts every line before it, whichever reader
// took it: rows in the layout, rows that push the rest right, rows with CR
// LF or a lone CR, blank lines, and rows past the first buffer.
TEST_F(LineNumbers, AMessageNamesTheLineOfTheTextThatDoesNotRead) {
  const std::string rows = Row(1, "A") + Row(1234567, "B") + Row(-12345678, "C");
  std::string long_file;
  for (int i = 0; i < 3000; ++i) long_file += Row(i, "S");
  struct Case {
    const char* what;
    std::string file;
    long line;
  } const cases[] = {
      {"rows in the layout", rows + "x\n", 4},
      {"blank lines between them", Row(1, "A") + "\n\n" + rows + "\nx\n", 8},
      {"CR LF rows", "1 A 1 1 1\r\n" + rows + "2 B 1 1 1\r\nx", 6},
      {"rows ending in a lone CR", Row(1, "A").substr(0, 43) + "\r" + rows + "\rx", 6},
      {"the bad text inside a row", rows + "     4         D        1       x    80.00\n", 4},
      {"rows past the first buffer", long_file + "x", 3001},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, c.file);
    std::string out = RunSession("1 4 1 2 5 N 1 20 80 0 8 2 0");
    EXPECT_EQ(CountOf(out, BadLineLoaded(c.line)), 1u) << c.what << "\n" << Utf8(out);
    EXPECT_EQ(CountOf(out, BadLineNotAppended(c.line)), 1u) << c.what << "\n" << Utf8(out);
    EXPECT_EQ(GetFile(kTxt), c.file) << c.what;
  }
}

class UnconvertibleNames : public InTempDir {};

// A UTF-8 file's name that GBK cannot hold is refused at its line wherever
// the character stands: in the name's field or in the bytes of a long name
// beyond it, which push the rest of the row right.  The row is in the
// program's layout once converted, so that the row reader meets it first.
TEST_F(UnconvertibleNames, ANameGbkCannotHoldIsRefusedWhereverItStandsInTheRow) {
  // Record `id`'s row, its name `utf8` of nine GBK bytes or more, which the
  // layout does not pad.
  auto row = [](int id, const std::string& utf8) {
    const std::string laid_out = Row(id, "ABCDEFGHI");
    return laid_out.substr(0, 7) + utf8 + laid_out.substr(16);
  };
  struct Case {
    const char* what;
    std::string name;  // UTF-8
    bool refused;
  } const cases[] = {
      {"ten bytes, the last an emoji", "ABCDEFGHI😀", true},
      {"nineteen bytes, the last an emoji", "ABCDEFGHIJKLMNOPQR😀", true},
      {"Chinese, then a Korean syllable", "一二三四五六七八한", true},
      {"eleven bytes, an emoji after a character across the field's end", "王小二李雷😀", true},
      {"ten bytes, the first an emoji", "😀BCDEFGHIJ", true},
      {"nine bytes, the last an emoji", "ABCDEFGH😀", true},
      {"ten bytes GBK holds", "ABCDEFGHIJ", false},
      {"eighteen bytes GBK holds", "一二三四五六七八九", false},
      {"eleven bytes GBK holds", "王小二李雷X", false},
  };
  const std::string before = Row(1, "A") + Row(2, "B");
  const std::string after = Row(4, "D");
  for (const Case& c : cases) {
    const std::string rows = before + row(3, c.name) + after;
    PutFile(kTxt, "\xEF\xBB\xBF" + rows);
    const std::string out = RunSession("1 4 2 0");
    const std::string refusal =
        Gbk("学生文件第3行的姓名含有GBK无法表示的字符，只载入了此前的记录\n");
    EXPECT_EQ(CountOf(out, refusal), c.refused ? 1u : 0u) << c.what << "\n" << Utf8(out);
    EXPECT_BYTES(c.refused ? before : Gbk(rows), LastPrint(out)) << c.what;
  }
}

}  // namespace
