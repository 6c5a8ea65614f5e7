// Building lists from the keyboard, sorting them, printing and finding.
#include <gtest/gtest.h>

#include <string>

#include "base/heap.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

// Input that builds a list with sub-choice `how` from (id, name) pairs and
// prints it.
std::string BuildAndPrint(char how, std::initializer_list<std::pair<const char*, const char*>> rs) {
  // Every record is given sex 1, age 20 and score 80, so printed rows can differ only in number
  // and name.
  std::string in = std::string("1\n") + how + "\n";
  for (auto [id, name] : rs) in += std::string(id) + " " + name + " 1 20 80\n";
  // The first 0 stands where a student number is expected and ends the entry; 2 then prints the
  // list, and the last 0 leaves the menu.
  return in + "0\n2\n0\n";
}

// The output of such a session whose printed list is `rows`.
std::string Built(std::size_t records, const std::string& rows) {
  // kEntry stands for the text before the first number is read, and one kId follows each record.
  // Three records give kEntry and three kId, the last of them answered by the closing 0.
  std::string prompts = kEntry;
  for (std::size_t i = 0; i < records; ++i) prompts += kId;
  // The three kAsk are answered by 1, 2 and 0. The menu itself appears only once, at the start.
  return kMenu + kAsk + kBuildMenu + prompts + kAsk + kHeader + rows + kAsk;
}

struct BuildCase {
  const char* what;
  char how;
  // In the order typed. The arrays behind these lists live as long as the `cases` array
  // initialised with them; a copied BuildCase would not extend their life.
  std::initializer_list<std::pair<const char*, const char*>> records;
  std::string rows;
};

TEST(Builders, LinkRecordsAsEachBuilderPrescribes) {
  // The two cases with equal numbers pin an order that is not simply stable. Head insertion turns
  // 1 A, 2 B, 2 C into 2 C, 2 B, 1 A; exchanging the smallest with the first gives 1 A, 2 B, 2 C,
  // so B and C change their relative order. From 2 A, 1 B, 2 C the same exchange leaves C before
  // A.
  const BuildCase cases[] = {
      {"head insertion reverses",
       '1',
       {{"3", "A"}, {"1", "B"}, {"2", "C"}},
       R("2", "C") + R("1", "B") + R("3", "A")},
      {"tail insertion keeps entry order",
       '2',
       {{"3", "A"}, {"1", "B"}, {"2", "C"}},
       R("3", "A") + R("1", "B") + R("2", "C")},
      {"ordered build sorts",
       '3',
       {{"3", "A"}, {"1", "B"}, {"2", "C"}},
       R("1", "B") + R("2", "C") + R("3", "A")},
      {"ordered build, equal numbers 2 A 1 B 2 C",
       '3',
       {{"2", "A"}, {"1", "B"}, {"2", "C"}},
       R("1", "B") + R("2", "C") + R("2", "A")},
      {"ordered build, equal numbers 1 A 2 B 2 C",
       '3',
       {{"1", "A"}, {"2", "B"}, {"2", "C"}},
       R("1", "A") + R("2", "B") + R("2", "C")},
      {"negative numbers sort first", '3', {{"3", "P"}, {"-5", "N"}}, R("-5", "N") + R("3", "P")},
      {"a name of 19 bytes is kept whole",
       '2',
       {{"1", "ABCDEFGHIJKLMNOPQRS"}},
       "     1 ABCDEFGHIJKLMNOPQRS        1       20    80.00\n"},
  };
  for (const BuildCase& c : cases) {
    EXPECT_BYTES(Built(c.records.size(), c.rows), RunSession(BuildAndPrint(c.how, c.records)))
        << c.what;
  }
}

TEST(Builders, ZeroFirstReplacesTheListWithTheEmptyList) {
  for (char how : {'1', '2', '3'}) {
    // The second build reads 0 as its first number, so 7 Old is gone. Command 2 then reports no
    // list, and 5 answers without asking for a number, which leaves the final 0 to end the
    // session.
    std::string in = std::string("1 2 7 Old 1 20 80 0 ") + "1 " + how + " 0 2 5 0";
    EXPECT_BYTES(kMenu + kAsk + kBuildMenu + kEntry + kId + kAsk + kBuildMenu + kEntry + kAsk +
                     kNoListYet + kAsk + kNoList + kAsk,
                 RunSession(in))
        << "builder " << how;
  }
}

TEST(Builders, OtherSubChoicesKeepTheCurrentList) {
  for (const char* choice : {"0", "5", "-1"}) {
    // The sub-choice returns straight to the main prompt without kEntry, so the 2 after it is
    // already a main command and prints the old record.
    std::string in = std::string("1 2 7 Old 1 20 80 0 1 ") + choice + " 2 0";
    EXPECT_BYTES(kMenu + kAsk + kBuildMenu + kEntry + kId + kAsk + kBuildMenu + kAsk + kHeader +
                     R("7", "Old") + kAsk,
                 RunSession(in))
        << "sub-choice " << choice;
  }
}

TEST(Builders, ARecordThatDoesNotReadIsRefusedAndTheEntryGoesOn) {
  const struct {
    const char* what;
    // A std::string because one case holds a zero byte: its length, 14, is passed explicitly, or
    // the text would stop after "4 a".
    std::string bad_line;
    std::string answer;
  } cases[] = {
      {"name of 20 bytes", "4 ABCDEFGHIJKLMNOPQRST 1 20 80 trailing\n", kNameTooLong},
      {"name of ten Chinese characters", "4 " + Gbk("一二三四五六七八九十") + " 1 20 80\n",
       kNameTooLong},
      {"name with a zero byte", std::string("4 a\0b 1 20 80\n", 14), kNameHasNul},
      {"sex not a number", "4 Li x 20 80\n", kBadSex},
      {"age out of range", "4 Li 1 99999999999 80\n", kBadAge},
      {"score not a number", "4 Li 1 20 abc\n", kBadScore},
  };
  for (const auto& c : cases) {
    std::string in = "1 2\n1 A 1 20 80\n" + c.bad_line + "2 B 1 20 80\n0\n2\n0\n";
    // After the refusal the next kId asks for a whole new record. What remains of the bad line is
    // dropped: were " 1 20 80 trailing" read on, more prompts or refusals would show up here.
    EXPECT_BYTES(kMenu + kAsk + kBuildMenu + kEntry + kId + c.answer + kId + kId + kAsk + kHeader +
                     R("1", "A") + R("2", "B") + kAsk,
                 RunSession(in))
        << c.what;
  }
  // A student number that is not a number is asked for again.
  EXPECT_BYTES(kMenu + kAsk + kBuildMenu + kEntry + kNotInteger + kId + kId + kAsk + kHeader +
                   R("2", "B") + kAsk,
               RunSession("1 2\nabc A 1 20 80\n2 B 1 20 80\n0\n2\n0\n"));
}

TEST(Builders, ItemsMaySpanLinesAndRecordsMayBeTypedAhead) {
  // An accepted record, unlike a refused one, leaves the rest of its line to be read: "0 2 0"
  // after the second score still ends the entry, prints and quits. The prompts are the same as for
  // line-by-line typing.
  EXPECT_BYTES(Built(2, R("1", "A") + R("2", "B")),
               RunSession("1\n2\n1\nA\n1\n20\n80\n2 B 1 20 80 0 2 0"));
}

// Equal numbers may change places here too: exchanging 2 A with 1 C in 2 A, 2 B, 1 C puts A behind
// B.
TEST(Sort, CommandNineOrdersInPlaceAndWritesNothing) {
  const struct {
    const char* what;
    std::string entry;  // typed for tail insertion
    std::string rows;
  } cases[] = {
      {"2 A, 2 B, 1 C gives 1 C, 2 B, 2 A", "2 A 1 20 80 2 B 1 20 80 1 C 1 20 80",
       R("1", "C") + R("2", "B") + R("2", "A")},
      {"one record", "5 A 1 20 80", R("5", "A")},
      {"already in order", "1 A 1 20 80 2 B 1 20 80", R("1", "A") + R("2", "B")},
  };
  for (const auto& c : cases) {
    std::string out = RunSession("1 2 " + c.entry + " 0 9 2 0");
    // Two kAsk in a row show that command 9 wrote nothing between them. Only this part is searched
    // for, since the prompts before it vary with the number of records.
    EXPECT_NE(out.find(kAsk + kAsk + kHeader + c.rows + kAsk), std::string::npos) << c.what << ":\n"
                                                                                  << Utf8(out);
  }
  // Payloads travel whole: every field stays with its student number.
  std::string out = RunSession("1 2 9 " + Gbk("王五") + " 3 30 45.5 1 Zhao 0 18 100 0 9 2 0");
  // Sex was typed as 3 and prints as 1. The name is padded by its GBK bytes: four bytes after six
  // spaces fill the same ten columns as "Zhao".
  EXPECT_NE(out.find(kHeader + "     1      Zhao        0       18   100.00\n" + "     9      " +
                     Gbk("王五") + "        1       30    45.50\n"),
            std::string::npos)
      << Utf8(out);
  // With no list, sorting is silent as well; the message belongs to command 2.
  EXPECT_BYTES(kMenu + kAsk + kAsk + kNoListYet + kAsk, RunSession("9 2 0"));
}

TEST(Find, ShowsTheFirstRecordWithTheNumber) {
  // Tail insertion keeps B ahead of C, so a search for 7 must show B's row and not C's.
  std::string list = "1 2 4 A 1 20 80 7 B 0 19 59 7 C 1 21 70 0 ";
  std::string built = kMenu + kAsk + kBuildMenu + kEntry + kId + kId + kId + kAsk;
  EXPECT_BYTES(
      built + kFindPrompt + kFound + "     7         B        0       19    59.00\n\n" + kAsk,
      RunSession(list + "5 7 0"));
  EXPECT_BYTES(built + kFindPrompt + kIdNotFound + kAsk, RunSession(list + "5 8 0"));
  EXPECT_BYTES(built + kFindPrompt + kFound + R("4", "A") + "\n" + kAsk,
               RunSession(list + "5\n4\n0"));
}

// Out of memory while a record is made: the record is refused, the list
// already built stays whole, and nothing leaks (the sanitizer build checks).
TEST(Builders, AnExhaustedHeapRefusesOneRecordAndKeepsTheRest) {
  // Each record takes one allocation, so the second failure point falls on 2 B, and 3 C succeeds
  // again.
  heap::FailNth(2);
  std::string out = RunSession("1 2 1 A 1 20 80\n2 B 1 20 80\n3 C 1 20 80\n0 2 0");
  heap::FailNth(0);
  EXPECT_BYTES(kMenu + kAsk + kBuildMenu + kEntry + kId + kNoMemory + kId + kId + kAsk + kHeader +
                   R("1", "A") + R("3", "C") + kAsk,
               out);
}

}  // namespace

namespace {

// The ordered build whose sort finds no memory keeps every record typed, in
// the order head insertion gave them, and says why they are not sorted.
TEST(Builders, AnOrderedBuildThatCannotSortKeepsEveryRecord) {
  heap::FailNth(4);  // three records, then the sort's first scratch array
  std::string out = RunSession("1 3 3 C 1 20 80\n1 A 1 20 80\n2 B 1 20 80\n0 2 0");
  heap::FailNth(0);
  EXPECT_NE(out.find(Gbk("内存不足，链表未能排序\n") + kAsk), std::string::npos) << Utf8(out);
  // Typed as 3, 1, 2, the list is 2, 1, 3 after head insertion. That differs from both the typed
  // and the sorted order, so neither could pass for it.
  EXPECT_BYTES(R("2", "B") + R("1", "A") + R("3", "C"), LastPrint(out));
}

}  // namespace
