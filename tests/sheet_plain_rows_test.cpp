// Rows read straight from the buffered bytes (row_scan.h) against the same
// rows read through the cell readers: a row alone in a small file, with
// fewer bytes after it than the straight reading needs, goes through the
// cell readers; among many rows, through the straight reading.  Both must
// make the same record, or the same refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/reader.h"
#include "sheet/read_sheet.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/sheets.h"

namespace {

const std::string kHeader = "学号,姓名,性别,年龄,成绩\n";

// Rows that ask for the straight reading (and a few that just miss it),
// the corners of its numbers and names among them.
const char* const kRows[] = {
    "2026001001,张伟,1,19,88.5",
    "2147483647,李,0,20,100",
    "-2147483648,Li,-1,-20,0.5",
    "-2147483649,Li,1,1,1",
    "18446744073709551621,Li,1,1,1",
    "+7,Li,+1,+19,+3",
    "0000000001,Li,01,0019,007.50",
    "9999999999,Li,1,1,1",
    "1,一二三四五六七八九,1,1,1",
    "1,ABCDEFGHIJKLMNOPQRS,1,1,1",
    "1,ABCDEFGHIJKLMNOPQRST,1,1,1",
    "1,'=Li,1,1,1",
    "1,张　伟,1,1,1",
    "1,啊、,1,1,1",
    "1,Li,1,1,59.99",
    "1,Li,1,1,5.",
    "1,Li,1,1,.5",
    "1,Li,1,1,1234.5",
    "1,Li,1,1,99.999",
    "1,Li,1,1,1e3",
    "1,Li,1,1,16777217",
    "1,Li,1,1,0.10000000001",
    "1,Li,1,1,-0",
    "1,Li,1,1,inf",
    "1,\"Li\",1,1,1",
    "1,Li,1,1,1,extra,\"quoted\"",
    "1,Li,1,1,1\r",
    "1,Li,12345678901,1,1",
    "1,Li,1 ,1,1",
    "1,Li,1,1,88.5x",
    "1,Li,1,1,",
    "1,Li,,1,1",
    "1,Li,1,1",
    "1,Li\x7F,1,1,1",
    "1,Li\x7F,1,1,1,1",
    "1,Li　,1,1,1",
    "12,Li,1,1,1,",
    "123456789,Li,1,1,1",
    "1,Li,1,1,1\r3,Wang,1,1,1",
    "1,Li,1,1,1,x\r3,Wang,1,1,1",
    "1,Li,1,1,1,x\n2,Wang,1,1,1,y\r",
    "1,Li,1,1,1,\"a\nb\"",
    "1,Li Ming,1,1,1",
    "1, Li,1,1,1",
    "1,Li\t,1,1,1",
};

// Rows under a header whose columns are not in the record row's order,
// which the straight reading takes field by field, the age last.
const std::string kAgeLastHeader = "学号,姓名,性别,成绩,年龄\n";
const char* const kAgeLastRows[] = {
    "1,Li,1,80,19",           "1,Li,1,80,7",    "1,Li,1,80,19,x", "1,Li,1,80,7,x", "1,Li,1,80,19x",
    "1,Li,1,80,2147483647,x", "1,Li,1,80,19\r", ",Li,1,80,19",
};

// Bytes that are no UTF-8, which make the file GBK.
const char* const kGbkOnlyRows[] = {"1,A\x81,1,1,1", "1,\xAA\xA1,1,1,1", "1,A\x80,1,1,1",
                                    "1,\xC3\xA9\xFF,1,1,1"};

// Many rows of what the straight reading takes, enough to push the
// reading of the row after them well past the window it needs.
std::string Filler(int rows) {
  std::string filler;
  for (int i = 0; i < rows; ++i) filler += "2026001001,Wang,0,18,75\n";
  return filler;
}

class SheetPlainRows : public InTempDir {};

TEST_F(SheetPlainRows, MakeWhatTheCellReadersMake) {
  struct Case {
    std::string row;
    std::string header;
    const char* what;
  };
  std::vector<Case> cases;
  for (const char* utf8 : kRows) {
    cases.push_back({utf8, kHeader, "UTF-8"});
    cases.push_back({Gbk(utf8), Gbk(kHeader), "GBK"});
  }
  for (const char* gbk : kGbkOnlyRows) cases.push_back({gbk, Gbk(kHeader), "GBK"});
  for (const char* utf8 : kAgeLastRows) {
    cases.push_back({utf8, kAgeLastHeader, "UTF-8, the age last"});
    cases.push_back({Gbk(utf8), Gbk(kAgeLastHeader), "GBK, the age last"});
  }
  for (const Case& c : cases) {
    const SheetRead alone = ReadSheetBytes(c.header + c.row + "\n");
    const SheetRead among = ReadSheetBytes(c.header + Filler(3) + c.row + "\n" + Filler(20));
    const std::string what = Utf8(c.row) + " in " + c.what;
    EXPECT_EQ(among.reading.fault, alone.reading.fault) << what;
    if (alone.reading.fault == SheetFault::kNone) {
      // The filler's record as the header's columns read it.
      const std::vector<std::string> filler = ReadSheetBytes(c.header + Filler(1)).records;
      ASSERT_EQ(filler.size(), 1u) << what;
      std::vector<std::string> want(3, filler[0]);
      want.insert(want.end(), alone.records.begin(), alone.records.end());
      want.resize(want.size() + 20, want[0]);
      EXPECT_EQ(among.records, want) << what;
    } else {
      EXPECT_EQ(among.reading.line, alone.reading.line + 3) << what;
      EXPECT_EQ(among.reading.field, alone.reading.field) << what;
    }
  }
}

// Every score of one to three digits and up to two decimals, the shapes
// the straight reading converts itself, against ReadFloat, bit for bit.
TEST_F(SheetPlainRows, ScoresAreReadFloatsToTheBit) {
  std::vector<std::string> scores = {"00", "05", "007", "0.00", "00.5"};
  for (int whole = 0; whole < 1000; ++whole) {
    const std::string w = std::to_string(whole);
    scores.push_back(w);
    scores.push_back(w + ".");
    for (char d = '0'; d <= '9'; ++d) scores.push_back(w + "." + d);
    for (int d = 0; d < 100; ++d) {
      scores.push_back(w + "." + static_cast<char>('0' + d / 10) + static_cast<char>('0' + d % 10));
    }
  }
  std::string file;
  for (const std::string& s : scores) file += "1,Li,1,1," + s + "\n";
  file += Filler(20);
  PutFile("scores.csv", file);
  os::File f;
  ASSERT_TRUE(f.Open("scores.csv", os::Mode::kRead, os::Role::kStudents));
  node* head = nullptr;
  ASSERT_EQ(ReadSheet(f, &head).fault, SheetFault::kNone);
  const node* r = head;
  for (const std::string& s : scores) {
    ASSERT_NE(r, nullptr);
    Input in(s);
    float want = 0;
    ASSERT_EQ(ReadFloat(in, &want), ReadResult::kOk) << s;
    EXPECT_EQ(std::memcmp(&r->score, &want, sizeof want), 0) << s;
    r = r->next;
  }
  FreeList(head);
}

}  // namespace
