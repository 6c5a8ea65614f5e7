// Records written as a spreadsheet's CSV: the exact bytes, what stops the
// writing, and lists written and read back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/reader.h"
#include "list/row.h"
#include "sheet/read_sheet.h"
#include "sheet/write_sheet.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/sheets.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SheetWriting, WritesTheFieldsAsTheRecordRowShowsThem) {
  // A name that fills its 20 bytes has no terminating zero: it ends there,
  // not at whatever the record holds after it.
  node full = Record(15, "", 1, 1, 1);
  std::memset(full.name, 'n', kNameSize);
  node* list = ListOf({
      Record(2026001001, Gbk("张伟"), 1, 19, 88.5f),
      Record(7, "=Li", 3, -5, -3.25f),
      Record(INT32_MIN, "'Brien", -3, INT32_MAX, 59.995f),
      Record(2, "Li,Ming", 0, 0, 0.005f),
      Record(3, "a\"b", 2, 20, -0.0f),
      Record(4, "+1", 1, 1, 1e10f),
      Record(5, "@x", 1, 1, kInf),
      Record(6, "-5", -1, 1, -kInf),
      Record(8, "'=x,y", 1, 1, 3.4e38f),
      Record(9, "\"=", 1, 1, 2.675f),
      Record(10, "\tx", 1, 1, 0.125f),
      Record(11, "O'Neil", 1, 1, 1.005f),
      // No name at all gets no mark, whatever name came before it.
      Record(12, "=y", 1, 1, 1),
      Record(13, "", 1, 1, 1),
      Record(14, "\rx", 1, 1, 1),
      full,
  });
  EXPECT_BYTES(
      "\xEF\xBB\xBF"
      "学号,姓名,性别,年龄,成绩\r\n"
      "2026001001,张伟,1,19,88.50\r\n"
      "7,'=Li,1,-5,-3.25\r\n"
      "-2147483648,''Brien,-1,2147483647,59.99\r\n"
      "2,\"Li,Ming\",0,0,0.00\r\n"
      "3,\"a\"\"b\",0,20,-0.00\r\n"
      "4,'+1,1,1,10000000000.00\r\n"
      "5,'@x,1,1,inf\r\n"
      "6,'-5,-1,1,-inf\r\n"
      "8,\"''=x,y\",1,1,339999995214436424907732413799364296704.00\r\n"
      "9,\"\"\"=\",1,1,2.67\r\n"
      "10,'\tx,1,1,0.12\r\n"
      "11,O'Neil,1,1,1.00\r\n"
      "12,'=y,1,1,1.00\r\n"
      "13,,1,1,1.00\r\n"
      "14,\"'\rx\",1,1,1.00\r\n"
      "15,nnnnnnnnnnnnnnnnnnnn,1,1,1.00\r\n",
      SheetBytes(list));
  FreeList(list);
  EXPECT_BYTES("\xEF\xBB\xBF学号,姓名,性别,年龄,成绩\r\n", SheetBytes(nullptr));
}

// Counts the pieces a sink is handed and refuses from the `fail_at`-th on.
struct CountingSink {
  int calls = 0;
  int fail_at = 0;
  std::string got;
  static bool Take(void* self, const char* bytes, std::size_t n) {
    auto* sink = static_cast<CountingSink*>(self);
    if (++sink->calls == sink->fail_at) return false;
    sink->got.append(bytes, n);
    return true;
  }
};

TEST(SheetWriting, StopsAtANameWithoutUtf8FormAndAtARefusingSink) {
  node* list =
      ListOf({Record(1, "Li", 1, 1, 1), Record(2, "A\x80", 1, 1, 1), Record(3, "Wang", 1, 1, 1)});
  CountingSink sink;
  const SheetWriting bad = WriteSheet(list, CountingSink::Take, &sink);
  EXPECT_EQ(bad.end, SheetWriting::End::kNameNotGbk);
  EXPECT_EQ(bad.record, list->next);
  EXPECT_EQ(bad.rows, 1u);
  FreeList(list);

  std::vector<node> many;
  for (int i = 0; i < 10000; ++i) many.push_back(Record(i, Gbk("欧阳一二三四五六七"), 1, 1, 1));
  list = ListOf(many);
  CountingSink whole;
  EXPECT_EQ(WriteSheet(list, CountingSink::Take, &whole).rows, many.size());
  EXPECT_GT(whole.calls, 2) << "the list spans several pieces";
  // The last piece refused fails the sheet as much as the first.
  for (const int fail_at : {1, 2, whole.calls}) {
    CountingSink refusing;
    refusing.fail_at = fail_at;
    const SheetWriting wrote = WriteSheet(list, CountingSink::Take, &refusing);
    EXPECT_EQ(wrote.end, SheetWriting::End::kWriteFailed) << fail_at;
    EXPECT_EQ(refusing.calls, fail_at) << "nothing handed on after the refusal";
  }
  FreeList(list);
  // A sheet of one piece is handed on only at the end.
  list = ListOf({Record(1, "Li", 1, 1, 1)});
  for (const node* head : {static_cast<const node*>(list), static_cast<const node*>(nullptr)}) {
    CountingSink refusing;
    refusing.fail_at = 1;
    EXPECT_EQ(WriteSheet(head, CountingSink::Take, &refusing).end, SheetWriting::End::kWriteFailed)
        << (head == nullptr ? "headings only" : "one row");
    EXPECT_EQ(refusing.calls, 1);
  }
  FreeList(list);
}

// Names the program can hold: one word of 1 to 19 GBK bytes, ASCII
// punctuation that spreadsheets treat specially among them.
std::string RandomName(std::mt19937& rng) {
  static const std::vector<std::string> kPieces = [] {
    std::vector<std::string> pieces;
    for (char c = '!'; c <= '~'; ++c) pieces.emplace_back(1, c);
    for (const char* chinese : {"张", "伟", "欧", "阳", "·", "芳", "墊", "億", "娜", "龘"}) {
      pieces.push_back(Gbk(chinese));
    }
    return pieces;
  }();
  static const char* const kFirst[] = {"=", "+", "-", "@", "'", "''", "\"", ",", "'="};
  std::string name = rng() % 4 == 0 ? kFirst[rng() % std::size(kFirst)] : "";
  const std::size_t want = 1 + rng() % kMaxName;
  while (name.size() < want) {
    const std::string& piece = kPieces[rng() % kPieces.size()];
    if (name.size() + piece.size() > static_cast<std::size_t>(kMaxName)) break;
    name += piece;
  }
  return name;
}

int32_t RandomInt(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return rng() % 2 == 0 ? INT32_MIN : INT32_MAX;
    case 1:
      return static_cast<int32_t>(rng() % 200) - 100;
    default:
      return static_cast<int32_t>(rng());
  }
}

// Any float at all, infinities and NaNs among them.
float RandomScore(std::mt19937& rng) {
  if (rng() % 2 == 0) return static_cast<float>(rng() % 100001) / 1000.0f;
  const uint32_t bits = rng();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class SheetRoundTrip : public InTempDir {};

TEST_F(SheetRoundTrip, AListWrittenAndReadBackShowsTheSameRows) {
  std::mt19937 rng(20260101);
  std::vector<node> records;
  for (int i = 0; i < 20000; ++i) {
    records.push_back(
        Record(RandomInt(rng), RandomName(rng), RandomInt(rng), RandomInt(rng), RandomScore(rng)));
  }
  node* list = ListOf(records);
  const std::string written = SheetBytes(list);
  PutFile("sheet.csv", written);
  os::File file;
  ASSERT_TRUE(file.Open("sheet.csv", os::Mode::kRead, os::Role::kStudents));
  node* back = nullptr;
  const SheetReading reading = ReadSheet(file, &back);
  ASSERT_EQ(reading.fault, SheetFault::kNone)
      << "line " << reading.line << " field " << reading.field;
  EXPECT_EQ(reading.encoding, Encoding::kUtf8WithBom);
  EXPECT_EQ(reading.rows, records.size());
  // The record row shows every field as the sheet holds it: the sex as its
  // remainder by 2, the score with two decimals; names byte for byte.
  const node* r = back;
  for (const node& want : records) {
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RowOf(*r), RowOf(want)) << Shown(want);
    r = r->next;
  }
  EXPECT_EQ(r, nullptr);
  // And what was read back writes the same bytes again.
  EXPECT_TRUE(SheetBytes(back) == written);
  FreeList(back);
  FreeList(list);
}

}  // namespace
