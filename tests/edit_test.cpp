// Inserting, deleting and destroying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/heap.h"
#include "console/console.h"
#include "list/delete.h"
#include "list/node.h"
#include "menu/menu.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"
#include "support/turns.h"

namespace {

using namespace want;

// One session per case. Input has to stop where the main menu asks for a choice, because " 2 0" is
// appended to it: 2 prints the list and 0 exits.
struct ListCase {
  const char* what;
  std::string input;  // the whole session but the final print and exit
  std::string rows;   // what printing the list shows afterwards
};

// Only the last print of each session is compared, so a case may print or complain earlier without
// failing here. A mismatch is reported under the case's label and the remaining cases still run.
void ExpectLists(std::initializer_list<ListCase> cases) {
  for (const ListCase& c : cases) {
    EXPECT_BYTES(c.rows, LastPrint(RunSession(c.input + " 2 0"))) << c.what;
  }
}

// This is session text that builds the list, not the list itself, so a test adds its next menu
// choices straight to it. The gaps between the numbers leave room to insert 0 in front, 4 in the
// middle and 9 at the end.
const std::string k135 = MakeList({"1 A", "3 B", "5 C"});

TEST(InsertPos, PutsTheRecordAtTheNamedPosition) {
  // In "3 1 9 N 1 20 80 2", 3 is insert, 1 is by position, then come the five fields of the
  // record, and the last 2 is the position. Three records allow positions 1 to 4, with 4
  // appending. An empty list takes the record whatever the position, even 0 or -3.
  ExpectLists({
      {"position 1", k135 + "3 1 9 N 1 20 80 1",
       R("9", "N") + R("1", "A") + R("3", "B") + R("5", "C")},
      {"position 2", k135 + "3 1 9 N 1 20 80 2",
       R("1", "A") + R("9", "N") + R("3", "B") + R("5", "C")},
      {"position 3", k135 + "3 1 9 N 1 20 80 3",
       R("1", "A") + R("3", "B") + R("9", "N") + R("5", "C")},
      {"position 4 appends", k135 + "3 1 9 N 1 20 80 4",
       R("1", "A") + R("3", "B") + R("5", "C") + R("9", "N")},
      {"empty list, position 1", "3 1 9 N 1 20 80 1", R("9", "N")},
      {"empty list, position 7", "3 1 9 N 1 20 80 7", R("9", "N")},
      {"empty list, position 0", "3 1 9 N 1 20 80 0", R("9", "N")},
      {"empty list, position -3", "3 1 9 N 1 20 80 -3", R("9", "N")},
  });
}

// A position with no place costs the record nothing: only the position is
// asked again (what else was on its line goes), until one fits or the input
// ends.
TEST(InsertPos, APositionWithNoPlaceIsAskedAgain) {
  // With three records 0 and 5 lie just outside the valid 1 to 4. The two extremes of a 32-bit int
  // would expose position arithmetic that overflows, such as subtracting 1 from the smallest.
  for (const char* pos : {"0", "5", "-1", "2147483647", "-2147483648"}) {
    std::string out = RunSession(k135 + "3 1 9 N 1 20 80 " + pos + " 7\n0 x\n2\n2 0");
    // Exactly two refusals are expected: one for the tried position, whose trailing 7 is dropped,
    // and one for 0, whose x is dropped. The 2 on the third line then fits. Were the 7 kept, it
    // would be refused as a third answer.
    EXPECT_NE(out.find(kNewRecord + kPosPrompt + kBadInsertPos + kPosPrompt + kBadInsertPos +
                       kPosPrompt + kAsk),
              std::string::npos)
        << pos << Utf8(out);
    EXPECT_BYTES(R("1", "A") + R("9", "N") + R("3", "B") + R("5", "C"), LastPrint(out)) << pos;
  }
  // The input ends right after the refused 5, so the repeated question gets no answer and the
  // session must finish instead of asking forever.
  std::string out = RunSession(k135 + "3 1 9 N 1 20 80 5");
  EXPECT_TRUE(out.ends_with(kPosPrompt + kBadInsertPos + kPosPrompt + "\n")) << Utf8(out);
}

// Only a number strictly smaller than the first record's goes in front; otherwise the walk starts
// at the second record and stops at the first number that is not smaller. Hence 5 into 3, 5 lands
// before the old 5, but 5 into 5, 7 lands after it. In the unordered 5, 1, 9 a 7 passes 1 and
// stops at 9.
TEST(InsertList, KeepsAscendingListsAscending) {
  ExpectLists({
      {"in the middle", k135 + "3 2 4 N 1 20 80",
       R("1", "A") + R("3", "B") + R("4", "N") + R("5", "C")},
      {"in front", k135 + "3 2 0 N 1 20 80", R("0", "N") + R("1", "A") + R("3", "B") + R("5", "C")},
      {"at the end", k135 + "3 2 9 N 1 20 80",
       R("1", "A") + R("3", "B") + R("5", "C") + R("9", "N")},
      {"empty list", "3 2 9 N 1 20 80", R("9", "N")},
      {"before an equal number from the second on", MakeList({"3 A", "5 B"}) + "3 2 5 C 1 20 80",
       R("3", "A") + R("5", "C") + R("5", "B")},
      {"after an equal first record", MakeList({"5 A", "7 B"}) + "3 2 5 C 1 20 80",
       R("5", "A") + R("5", "C") + R("7", "B")},
      {"after an equal only record", MakeList({"5 A"}) + "3 2 5 C 1 20 80",
       R("5", "A") + R("5", "C")},
      {"unordered list, walk stops at the first larger",
       MakeList({"5 A", "1 B", "9 C"}) + "3 2 7 N 1 20 80",
       R("5", "A") + R("1", "B") + R("7", "N") + R("9", "C")},
      {"unordered list, smaller than the first",
       MakeList({"5 A", "1 B", "9 C"}) + "3 2 2 N 1 20 80",
       R("2", "N") + R("5", "A") + R("1", "B") + R("9", "C")},
  });
}

TEST(InsertCommand, DialogBytesAndTheMainPromptRightAfterTheInput) {
  EXPECT_BYTES(kMenu + kAsk + kInsertMenu + kNewRecord + kPosPrompt + kPromptOnly + "\n",
               RunSession("3\n1\n9 N 1 20 80\n1\n"));
  // Inserting by number asks for no position, so the main prompt follows the record directly.
  EXPECT_BYTES(kMenu + kAsk + kInsertMenu + kNewRecord + kPromptOnly + "\n",
               RunSession("3\n2\n9 N 1 20 80\n"));
  for (const char* choice : {"0", "3", "-1"}) {
    EXPECT_BYTES(kMenu + kAsk + kInsertMenu + kAsk + kNoListYet + kAsk,
                 RunSession(std::string("3 ") + choice + " 2 0"))
        << "sub-choice " << choice;
  }
}

TEST(InsertCommand, ARecordThatDoesNotReadIsNotInserted) {
  const struct {
    const char* what;
    std::string record;
    std::string answer;
  } cases[] = {
      {"student number not a number", "x N 1 20 80", kBadId},
      {"student number out of range", "3000000000 N 1 20 80", kBadId},
      {"name of 20 bytes", "9 ABCDEFGHIJKLMNOPQRST 1 20 80", kNameTooLong},
      {"age not a number", "9 N 1 old 80", kBadAge},
      {"score not a number", "9 N 1 20 high", kBadScore},
  };
  for (const auto& c : cases) {
    for (const char* how : {"1", "2"}) {
      // The rest of the bad line goes; the next line is the next main choice.
      std::string out = RunSession(k135 + "3 " + how + "\n" + c.record + " 1\n2 0");
      // The header right after the main prompt proves that the trailing 1 was dropped: read as a
      // main choice, it would have opened the build menu before the 2 could print. It also shows
      // that choice 1 asks no position for a refused record.
      EXPECT_NE(out.find(kNewRecord + c.answer + kAsk + kHeader), std::string::npos)
          << c.what << ", choice " << how << ":\n"
          << Utf8(out);
      EXPECT_BYTES(R("1", "A") + R("3", "B") + R("5", "C"), LastPrint(out)) << c.what;
    }
  }
}

TEST(InsertCommand, AnExhaustedHeapInsertsNothing) {
  // Refused like a record that does not read: the rest of its line goes.
  std::string session = k135 + "3 2 4 N 1 20 80 junk\n2 0";
  // The count holds only while each record costs one counted allocation and nothing else in the
  // session is counted before the fourth.
  heap::FailNth(4);  // three records of the list, then the new one
  std::string out = RunSession(session);
  // Reset before the checks, so the setting does not carry over into later tests.
  heap::FailNth(0);
  EXPECT_NE(out.find(kNewRecord + kNoMemory + kAsk), std::string::npos) << Utf8(out);
  EXPECT_BYTES(R("1", "A") + R("3", "B") + R("5", "C"), LastPrint(out));
}

TEST(DeletePos, RemovesTheRecordAtThePosition) {
  const std::string three = MakeList({"1 A", "2 B", "3 C"});
  ExpectLists({
      {"position 1", three + "4 1 1", R("2", "B") + R("3", "C")},
      {"position 2", three + "4 1 2", R("1", "A") + R("3", "C")},
      {"position 3, the last", three + "4 1 3", R("1", "A") + R("2", "B")},
      {"position 3 then append: the new last record links", three + "4 1 3 3 1 4 D 1 20 80 3",
       R("1", "A") + R("2", "B") + R("4", "D")},
  });
  // Deleting the only record leaves no list: 2 then answers that there is none yet, and 4 is
  // refused before its submenu appears.
  std::string out = RunSession(MakeList({"1 A"}) + "4 1 1 2 4 0");
  EXPECT_BYTES("(no list)", LastPrint(out));
  EXPECT_NE(out.find(kDeletePosPrompt + kAsk + kNoListYet + kAsk + kNoList + kAsk),
            std::string::npos);
}

// A one-record list too: a wrong position once deleted its only record.
TEST(DeletePos, APositionWithNoRecordDeletesNothing) {
  for (const char* pos : {"2", "0", "-5", "50"}) {
    std::string out = RunSession(MakeList({"1 A"}) + "4 1 " + pos + " 2 0");
    EXPECT_NE(out.find(kDeletePosPrompt + kBadDeletePos + kAsk), std::string::npos) << pos;
    EXPECT_BYTES(R("1", "A"), LastPrint(out)) << pos;
  }
  // Position 4 is one past the last record: insertion accepts it as an append, deletion refuses
  // it. Unlike insertion, a refused deletion returns to the main prompt without asking again.
  for (const char* pos : {"0", "4", "-1", "-2147483648"}) {
    std::string out = RunSession(MakeList({"1 A", "2 B", "3 C"}) + "4 1 " + pos + " 2 0");
    EXPECT_NE(out.find(kDeletePosPrompt + kBadDeletePos + kAsk), std::string::npos) << pos;
    EXPECT_BYTES(R("1", "A") + R("2", "B") + R("3", "C"), LastPrint(out)) << pos;
  }
}

// Called directly because the menu turns command 4 away when there is no list, so a session does
// not get this far.
TEST(DeletePos, TheEmptyListIsAnsweredVerbatim) {
  Console io("");
  EXPECT_EQ(DeletePos(io, nullptr, 1), nullptr);
  EXPECT_BYTES(kEmptyList, io.out.collected());
}

TEST(DeleteId, RemovesTheFirstRecordWithTheNumber) {
  // The number 7 stands second and fourth, so one deletion must leave the later record and a
  // second must find it.
  const std::string dup = MakeList({"1 A", "7 B", "3 C", "7 D"});
  ExpectLists({
      {"the first record", dup + "4 2 1", R("7", "B") + R("3", "C") + R("7", "D")},
      {"the earlier of two", dup + "4 2 7", R("1", "A") + R("3", "C") + R("7", "D")},
      {"then the other", dup + "4 2 7 4 2 7", R("1", "A") + R("3", "C")},
      {"the only record", MakeList({"1 A"}) + "4 2 1", "(no list)"},
  });
  std::string out = RunSession(dup + "4 2 8 2 0");
  EXPECT_NE(out.find(kDeleteIdPrompt + kNotFound + kAsk), std::string::npos) << Utf8(out);
  EXPECT_BYTES(R("1", "A") + R("7", "B") + R("3", "C") + R("7", "D"), LastPrint(out));
}

// What a deletion or a destroy takes out of the list goes back to the
// arena, record by record; the arena would give it back at the session's end
// anyway, where no count could tell.
TEST(DeleteCommand, EveryRecordTakenOutIsReleased) {
  struct Case {
    const char* what;
    node* (*run)(Console& io, node* head);
    long released;
  } const cases[] = {
      {"the first by position", [](Console& io, node* head) { return DeletePos(io, head, 1); }, 1},
      {"a later one by position", [](Console& io, node* head) { return DeletePos(io, head, 3); },
       1},
      {"one by number", [](Console& io, node* head) { return DeleteId(io, head, 2); }, 1},
      {"none for a number not there", [](Console& io, node* head) { return DeleteId(io, head, 9); },
       0},
      {"all of them by a destroy",
       [](Console& io, node* head) {
         DestroyCommand(io, head);
         return head;
       },
       3},
  };
  for (const Case& c : cases) {
    const long before = LiveNodes();
    node* head = nullptr;
    for (int32_t id : {3, 2, 1}) {
      node* r = NewNode();
      ASSERT_NE(r, nullptr);
      r->id = id;
      r->next = head;
      head = r;
    }
    Console io("");
    head = c.run(io, head);
    EXPECT_EQ(LiveNodes(), before + 3 - c.released) << c.what;
    FreeList(head);
    EXPECT_EQ(LiveNodes(), before) << c.what;
  }
}

// A record taken for what is being typed goes back when it is refused or
// the input ends before it is linked in.  The arena gives everything back
// at the session's end, where no count could tell; the program's last
// bytes, written once the list is gone, are where one still can.
TEST(RecordsTyped, OneNeverLinkedInIsReleased) {
  struct Seen {
    std::string_view rest;
    long held = 0;  // records taken and not released at the latest write
  };
  const struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"a build's record that does not read", "1 2\n1 A 1 20 80\n4 Li 1 20 abc\n2 B 1 20 80\n0\n"},
      {"a build from the front, same", "1 1\n1 A 1 20 80\n4 Li x 20 80\n0\n"},
      {"a build's record cut off by the end", "1 2\n1 A 1 20 80\n4 Li 1 20"},
      {"an insert whose position never comes", k135 + "3 1 9 N 1 20 80"},
      {"an insert whose position has no place, then the end", k135 + "3 1 9 N 1 20 80 5"},
  };
  for (const auto& c : cases) {
    const long before = LiveNodes();
    Seen seen{c.input};
    Console io(
        [](void* s, char* buf, std::size_t n) {
          std::string_view& rest = static_cast<Seen*>(s)->rest;
          n = std::min(n, rest.size());
          std::memcpy(buf, rest.data(), n);
          rest.remove_prefix(n);
          return static_cast<long>(n);
        },
        &seen,
        [](void* s, const char*, std::size_t) {
          static_cast<Seen*>(s)->held = LiveNodes();
          return true;
        },
        &seen);
    RunMenu(io);
    EXPECT_EQ(seen.held, before) << c.what;
  }
}

// A list that a build or a load replaces gives its records back at once,
// not only at the session's end: a person who builds a class again and again
// would otherwise hold every list ever made.
class ReplacedLists : public InTempDir {};

TEST_F(ReplacedLists, AListReplacedGivesItsRecordsBack) {
  PutFile(kTxt, R("8", "X") + R("9", "Y"));
  const long before = LiveNodes();
  long three = 0;
  Turns session;
  session.turns = {
      {nullptr, MakeList({"1 A", "2 B", "3 C"})},
      {[&] { three = LiveNodes(); }, MakeList({"4 D"})},
      {[&] { EXPECT_EQ(LiveNodes(), three - 2) << "a build kept the list it replaced"; }, "1 4\n"},
      {[&] { EXPECT_EQ(LiveNodes(), three - 1) << "a load kept the list it replaced"; }, "0\n"},
  };
  session.Run();
  EXPECT_EQ(three, before + 3);
  EXPECT_EQ(LiveNodes(), before);
}

TEST(DeleteCommand, OtherSubChoicesDeleteNothing) {
  for (const char* choice : {"0", "3", "-1"}) {
    std::string out = RunSession(MakeList({"1 A"}) + "4 " + choice + " 2 0");
    // The header straight after the prompt shows that neither a position nor a number was asked
    // for.
    EXPECT_NE(out.find(kDeleteMenu + kAsk + kHeader), std::string::npos) << choice;
    EXPECT_BYTES(R("1", "A"), LastPrint(out)) << choice;
  }
}

TEST(Destroy, ReleasesEveryRecordSilently) {
  for (int n : {0, 1, 2, 10}) {
    std::string in = "1 2\n";
    for (int i = 1; i <= n; ++i) in += std::to_string(i) + " N 1 20 80\n";
    in += "0\n";
    std::string before = RunSession(in + "0");
    std::string after = RunSession(in + "7 4 5 6 2 0");
    // The prompt that 0 answered in the first session is answered by 7 in the second, which prints
    // nothing itself. Then 4, 5 and 6 each report no list, 2 reports none yet, and the last prompt
    // takes the 0.
    std::string tail = kAsk + kNoList + kAsk + kNoList + kAsk + kNoList + kAsk + kNoListYet + kAsk;
    EXPECT_BYTES(before + tail, after) << n << " records";
  }
}

}  // namespace
