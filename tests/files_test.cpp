// The students file (load, append, clear) and the export file (rewrite).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/heap.h"
#include "console/input.h"
#include "files/names/paths.h"
#include "files/rows/record_line.h"
#include "files/students_file.h"
#include "menu/menu.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"
#include "support/turns.h"

namespace {

using namespace want;

const std::string kLoad = "1 4 ";
const std::string kNoFile = Gbk("找不到文件\n");
const std::string kEmptyFile = Gbk("空文件！\n");
const std::string kExportFailed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
const std::string kAppendFailed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
const std::string kClearFailed = Gbk("无法清空文件Student_information.txt\n");
const std::string kCutShort = Gbk("学生文件的最后一条记录不完整，未追加任何记录\n");
const std::string kLoadNoMemory = Gbk("内存不足，只载入了此前的记录\n");
const std::string kAppendNoMemory = Gbk("内存不足，未追加任何记录\n");
std::string BadLineLoaded(int line) {
  return Gbk("学生文件第" + std::to_string(line) + "行无法读取，只载入了此前的记录\n");
}
std::string AfterRecordLoaded(int line) {
  return Gbk("学生文件第" + std::to_string(line) +
             "行在一条记录之后的内容无法读取，只载入了到那条记录为止的记录\n");
}
std::string BadLineNotAppended(int line) {
  return Gbk("学生文件第" + std::to_string(line) + "行无法读取，未追加任何记录\n");
}

// What loading writes: the message (if any) between the submenu and the
// next main prompt, and the list printed afterwards.
struct Loaded {
  std::string message;
  std::string rows;
};

// Runs `before`, the load, a printing (2) and the exit (0) as one session. `before` may itself go
// through the build submenu, so the message is looked for after the last submenu in the output,
// not the first.
Loaded Load(const std::string& before = "") {
  std::string out = RunSession(before + kLoad + "2 0");
  std::size_t from = out.rfind(kBuildMenu) + kBuildMenu.size();
  return {out.substr(from, out.find(kPromptOnly, from) - from), LastPrint(out)};
}

// Columns are padded by bytes, not by characters. The GBK name has three characters of two bytes,
// so four spaces bring it to the ten bytes that eight spaces and "Li" take in the row above.
const std::string kRows =
    "     1        Li        1       19    90.50\n"
    "     2    " +
    Gbk("王小二") +
    "        0       20    59.00\n"
    "     3         C        1       21    60.00\n";

class StudentsFile : public InTempDir {};

// `rows` is what the printing shows afterwards, with "(no list)" standing for an empty list.
// `what` names the case when a check fails.
struct LoadCase {
  const char* what;
  std::string file;
  std::string message;
  std::string rows;
};

TEST_F(StudentsFile, LoadsWhatTheRecordLineFormatReads) {
  const LoadCase cases[] = {
      {"zero bytes", "", kEmptyFile, "(no list)"},
      {"one line break", "\n", "", "(no list)"},
      {"only white space", " \t\r\n \n", "", "(no list)"},
      {"three rows", kRows, "", kRows},
      {"no final line break", kRows.substr(0, kRows.size() - 1), "", kRows},
      {"CR LF", "1 Li 1 19 90.5\r\n2 " + Gbk("王小二") + " 0 20 59\r\n3 C 1 21 60\r\n", "", kRows},
      {"a record over two lines, two on one line",
       "1 Li 1\n19 90.5 2 " + Gbk("王小二") + " 0 20 59\n3 C 1 21 60", "", kRows},
      {"a number runs into the name", "12Li 1 20 80", "",
       "    12        Li        1       20    80.00\n"},
      {"duplicates and unsorted numbers keep file order", "5 A 1 20 80\n1 B 1 20 80\n5 C 1 20 80\n",
       "", R("5", "A") + R("1", "B") + R("5", "C")},
      {"a name of exactly 19 bytes", "1 ABCDEFGHIJKLMNOPQRS 1 20 80\n", "",
       "     1 ABCDEFGHIJKLMNOPQRS        1       20    80.00\n"},
      {"a word where a number is due, at line 2", "1 A 1 20 80\n2 B x 20 80\n3 C 1 20 80\n",
       BadLineLoaded(2), R("1", "A")},
      {"CR-only line ends count lines too", "1 A 1 20 80\r2 B 1 20 80\r\r3 C x 20 80\r",
       BadLineLoaded(4), R("1", "A") + R("2", "B")},
      {"CR LF ends one line, not two", "1 A 1 20 80\r\n2 B 1 20 80\r\n3 C x 20 80\r\n",
       BadLineLoaded(3), R("1", "A") + R("2", "B")},
      {"stray text after the last record", "1 A 1 20 80\n\n\n% end\n", BadLineLoaded(4),
       R("1", "A")},
      {"a name of 20 bytes at line 1", "1 ABCDEFGHIJKLMNOPQRST 1 20 80\n", BadLineLoaded(1),
       "(no list)"},
      {"a number beyond 32 bits after a record on its line", "1 A 1 20 80 99999999999 B 1 20 80",
       AfterRecordLoaded(1), R("1", "A")},
      {"a score of 6x: the line's record is loaded", "1 A 1 20 6x\n2 B 1 20 70\n",
       AfterRecordLoaded(1), "     1         A        1       20     6.00\n"},
      {"text after a record's line break is a line of its own", "1 A 1 20 80 \n x\n",
       BadLineLoaded(2), R("1", "A")},
      {"a record over two lines, then text after its score", "1 A\n1 20 80 x\n",
       AfterRecordLoaded(2), R("1", "A")},
      {"the last record cut short after its age", "1 A 1 20 80\n2 B 1 33", "",
       R("1", "A") + "     2         B        1       33     0.00\n"},
      {"the last record cut short after its number", "1 A 1 20 80\n2\n", "",
       R("1", "A") + "     2                  0        0     0.00\n"},
  };
  for (const LoadCase& c : cases) {
    PutFile(kTxt, c.file);
    Loaded got = Load();
    EXPECT_BYTES(c.message, got.message) << c.what;
    EXPECT_BYTES(c.rows, got.rows) << c.what;
  }
}

TEST_F(StudentsFile, AMissingOrEmptyFileEmptiesTheCurrentList) {
  // The list is there so that a load which finds nothing can be seen to drop it, rather than leave
  // the old records standing.
  const std::string some_list = MakeList({"1 A"});
  Loaded got = Load(some_list);
  EXPECT_BYTES(kNoFile, got.message);
  EXPECT_BYTES("(no list)", got.rows);
  PutFile(kTxt, "");
  got = Load(some_list);
  EXPECT_BYTES(kEmptyFile, got.message);
  EXPECT_BYTES("(no list)", got.rows);
  // Loading must not write to the file it found empty.
  EXPECT_BYTES("", *GetFile(kTxt));
}

// The second load replaces the first: the list is not doubled, and deleting
// from it leaves the rest of the one list.
TEST_F(StudentsFile, LoadingTwiceGivesTheSameListAgain) {
  PutFile(kTxt, kRows);
  // After the two loads, 4 2 1 takes out the first row and 2 prints. Had the second load been
  // added to the first, the Li row would still appear once more further down.
  std::string out = RunSession(kLoad + kLoad + "4 2 1 2 0");
  EXPECT_BYTES(kRows.substr(kRows.find('\n') + 1), LastPrint(out));
}

TEST_F(StudentsFile, ReadRecordLineKeepsTheNumbersAsWritten) {
  Input in("7 Li 7 -3 1e2\n\n8");
  node r{};
  EXPECT_EQ(ReadRecordLine(in, &r), LineResult::kRecord);
  // The reader does not reduce the value. The remainder by 2 is seen in the rows written later,
  // where a typed 3 comes out as 1.
  EXPECT_EQ(r.sex, 7);
  EXPECT_EQ(r.age, -3);
  EXPECT_EQ(r.score, 100.0f);
  // The record's line is taken through its line break; the blank line is
  // the next read's white space.
  EXPECT_EQ(in.line_breaks, 1);
  // Input ends right after the 8, so the record is cut short, yet the number already read is
  // stored in r. The caller has to go by the result, not by whether r was filled.
  EXPECT_EQ(ReadRecordLine(in, &r), LineResult::kCutShort);
  EXPECT_EQ(r.id, 8);
  // One break closed the first record, and the blank line's break was counted while skipping to
  // the 8.
  EXPECT_EQ(in.line_breaks, 2);
}

TEST_F(StudentsFile, AnExhaustedHeapKeepsTheRecordsLoadedSoFar) {
  PutFile(kTxt, kRows);
  // The load asks for memory once per record here, so refusing the third request leaves the first
  // two rows in the list.
  heap::FailNth(3);
  Loaded got = Load();
  // The refusal setting is shared by the whole process, so it is reset before the next test.
  heap::FailNth(0);
  EXPECT_BYTES(kLoadNoMemory, got.message);
  EXPECT_BYTES(kRows.substr(0, kRows.find("     3")), got.rows);
}

// Append: which rows the students file gets.
struct AppendCase {
  const char* what;
  std::optional<std::string> file;  // nullopt: missing
  std::string list;                 // session input making the current list
  std::string message;
  std::string file_after;
};

TEST_F(StudentsFile, AppendAddsEachNumberTheFileLacks) {
  // Where a number is repeated in the list, its first record is the one written: 5 A, 3 B, 5 C, 3
  // D, 9 E gives A, B and E. An unreadable file matters when there is something to append:
  // "garbage" with an empty list passes without a message, while a list with records is refused
  // and the file keeps its bytes. The typed sex -3 becomes -1 because a C++ remainder takes the
  // sign of the dividend.
  const AppendCase cases[] = {
      {"empty list, missing file: created empty", std::nullopt, "", "", ""},
      {"empty list leaves the file as it was", "garbage", "", "", "garbage"},
      {"missing file gets every distinct number, first record of each", std::nullopt,
       MakeList({"5 A", "3 B", "5 C", "3 D", "9 E"}), "", R("5", "A") + R("3", "B") + R("9", "E")},
      {"every number already there", R("1", "X") + R("2", "Y"), MakeList({"2 A", "1 B"}), "",
       R("1", "X") + R("2", "Y")},
      {"a number standing after the first N rows is not appended again",
       R("1", "X") + R("2", "Y") + R("3", "Z"), MakeList({"3 A"}), "",
       R("1", "X") + R("2", "Y") + R("3", "Z")},
      {"only the number decides", R("1", "X"), MakeList({"1 Other 0 99 12.5", "4 New"}), "",
       R("1", "X") + R("4", "New")},
      {"a file without a final line break gets one first", "1 X 1 20 80", MakeList({"123456 A"}),
       "", "1 X 1 20 80\n123456         A        1       20    80.00\n"},
      {"rows carry the sex remainder and two decimals", "", MakeList({"1 A -3 20 59.999"}), "",
       "     1         A       -1       20    60.00\n"},
      {"content that does not read: nothing appended", "1 A 1 20 80\n2 B x\n", MakeList({"3 C"}),
       BadLineNotAppended(2), "1 A 1 20 80\n2 B x\n"},
      {"a cut-short last record: nothing appended", "1 A 1 20 80\n2 B 1", MakeList({"3 C"}),
       kCutShort, "1 A 1 20 80\n2 B 1"},
      {"the smallest student number, in the file and in the list", Row(INT32_MIN, "X"),
       MakeList({"-2147483648 A", "-2147483647 B", "-2147483648 C"}), "",
       Row(INT32_MIN, "X") + Row(INT32_MIN + 1, "B")},
      {"numbers far apart", R("1", "X"),
       MakeList({"1000000000 A", "1 B", "1000000000 C", "-1000000000 D", "-1000000000 E"}), "",
       R("1", "X") + Row(1000000000, "A") + Row(-1000000000, "D")},
      {"the smallest student number, new to the file", R("1", "X"),
       MakeList({"-2147483648 A", "1 B", "-2147483648 C"}), "", R("1", "X") + Row(INT32_MIN, "A")},
  };
  for (const AppendCase& c : cases) {
    // The cases share one directory, so the file of the previous case must go before a case that
    // starts with none.
    std::remove(kTxt);
    if (c.file) PutFile(kTxt, *c.file);
    std::string out = RunSession(c.list + "8 2 0");
    std::size_t from = out.rfind(kFileMenu) + kFileMenu.size();
    // The session ends at the question that follows the append, so the output closes with kAsk;
    // what lies between the submenu and that question is the message.
    EXPECT_BYTES(c.message, out.substr(from, out.size() - from - kAsk.size())) << c.what;
    // A missing file compares unequal to an empty string, so the first case checks that the file
    // was really created.
    EXPECT_EQ(GetFile(kTxt), c.file_after) << c.what;
  }
}

TEST_F(StudentsFile, AppendTwiceAddsNothingTheSecondTime) {
  const std::string session = MakeList({"1 A", "2 B"}) + "8 2 8 2 0";
  RunSession(session);
  EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B"));
}

TEST_F(StudentsFile, AppendOutOfMemoryAppendsNothing) {
  PutFile(kTxt, R("1", "X"));
  const std::string list = MakeList({"2 A"});
  // The count fits a list of one record. With a second record typed, request 2 would be that
  // record, and the failure would fall before the append.
  heap::FailNth(2);  // the record, then the table of numbers
  std::string out = RunSession(list + "8 2 0");
  heap::FailNth(0);
  EXPECT_NE(out.find(kFileMenu + kAppendNoMemory + kAsk), std::string::npos) << Utf8(out);
  EXPECT_EQ(GetFile(kTxt), R("1", "X"));
}

// An append right after a load takes the file's numbers from the load,
// without reading the file again; a file changed meanwhile by another
// program, even to the same size and time, is read again.
TEST_F(StudentsFile, AppendAfterALoadReadsTheFileOnlyWhenItChanged) {
  const std::string loaded = R("1", "X") + R("5", "Y");
  // In the list: 7 inserted before 1 and 5 from the load.
  const std::string row5 = R("5", "Y");
  // As long as row5, so it can take that row's place without changing the file's size.
  const std::string row6 = R("6", "Y");
  auto same_size_other_content = [&] { return R("1", "X") + row6; };
  struct Case {
    const char* what;
    // Takes place between the load and the append; empty when the file is left alone.
    std::function<void()> change;
    bool reads_again;
    std::string file_after;
  };
  // In the last two cases the load saw 1 and 5 but the file now holds 1 and 6. The list runs 7, 1,
  // 5, so an append that reads again adds 7 and then 5. One that trusted the numbers from the load
  // would take 5 as present and lose that record.
  const Case cases[] = {
      {"unchanged", nullptr, false, loaded + R("7", "N")},
      {"another program appended the number 7", [&] { PutFile(kTxt, loaded + R("7", "Other")); },
       true, loaded + R("7", "Other")},
      {"rewritten in place to the same size, 5 now 6",
       [&] {
         // Past the coarsest clock's tick since the load.
         std::this_thread::sleep_for(std::chrono::milliseconds(25));
         // Opening for both reading and writing keeps the content; for writing alone it would
         // empty the file first.
         std::fstream f(kTxt, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(loaded.size() - row5.size()));
         f.write(row6.data(), static_cast<std::streamsize>(row6.size()));
       },
       true, same_size_other_content() + R("7", "N") + R("5", "Y")},
      {"replaced by a file of the same size and time, 5 now 6",
       [&] {
         // Taken before the rename and given to the replacement, so size and modification time
         // both match the old file. What still tells them apart is that it is a different file
         // under the same name.
         const auto time = std::filesystem::last_write_time(kTxt);
         PutFile("replacement", same_size_other_content());
         std::filesystem::last_write_time("replacement", time);
         std::filesystem::rename("replacement", kTxt);
       },
       true, same_size_other_content() + R("7", "N") + R("5", "Y")},
  };
  for (const Case& c : cases) {
    const AfterAppend got = AppendAfterLoad(loaded, c.change);
    EXPECT_EQ(got.file, c.file_after) << c.what << "\n" << Utf8(got.screen);
    // Without reading it again, the append reads only the file's last byte.
    EXPECT_EQ(got.read_again, c.reads_again) << c.what;
  }
}

// Loading a file and appending the list back adds nothing, however many
// numbers the set of the file's numbers has to hold.
// Numbers close together and spread over the whole range take the two ways
// the append decides.
TEST_F(StudentsFile, AppendingTheLoadedFileBackChangesNothing) {
  for (int rows : {600, 5000, 70000}) {
    for (int64_t stride : {int64_t{37}, int64_t{2654435761}}) {
      std::string file;
      for (int i = 1; i <= rows; ++i) {
        // The modulus is a prime, 2^32 - 5, larger than any row count here, so no number repeats
        // and the set holds as many as there are rows. The product needs 64 bits. With the large
        // stride, row 1 becomes -1640531535 and row 2 becomes 1013904231, so both signs occur;
        // with stride 37 the numbers stay between 37 and 2590000.
        file += Row(static_cast<int32_t>(static_cast<uint32_t>(i * stride % 4294967291)), "S");
      }
      PutFile(kTxt, file);
      // No fault is asked for; the object is here to record the file calls.
      InjectFaults faults;
      RunSession(kLoad + "8 2 0");
      // Compared as a truth value so that a failure prints the size and not megabytes of rows.
      EXPECT_TRUE(GetFile(kTxt) == file)
          << rows << " rows, stride " << stride << ": " << GetFile(kTxt)->size();
      // Nothing to add: neither the file nor a journal is written.
      EXPECT_EQ(
          CountCalls(faults.calls, "open journal") + CountCalls(faults.calls, "write students"), 0);
    }
  }
}

// A read that fails part-way: no record cut in half is used, the reason is
// given, and the file is as it was.
TEST_F(StudentsFile, AFailedReadIsReportedAndNoPartRecordIsUsed) {
  std::string file;
  for (int i = 1; i <= 5000; ++i) file += R(std::to_string(i), "S");
  // 2u << 16 is 131072 bytes; 5000 rows of 44 bytes make 220000.
  ASSERT_GT(file.size(), 2u << 16) << "three reads at least";
  const std::string read_failed_load =
      Gbk("读取文件Student_information.txt时出错，只载入了此前的记录\n");
  const std::string read_failed_append =
      Gbk("读取文件Student_information.txt时出错，未追加任何记录\n");
  for (long nth : {1, 2, 3}) {
    PutFile(kTxt, file);
    std::string out;
    {
      // The inner block limits the fault to this one session, so the checks below read the real
      // file.
      InjectFaults fault;
      fault.Fail("read students", nth);
      out = RunSession(kLoad + "2 0");
    }
    EXPECT_NE(out.find(kBuildMenu + read_failed_load + kAsk), std::string::npos) << nth;
    std::string rows = LastPrint(out);
    // When the first read fails nothing is loaded, and the printing then holds this marker instead
    // of rows.
    if (rows == "(no list)") rows.clear();
    EXPECT_EQ(file.compare(0, rows.size(), rows), 0) << "read " << nth << ": not a first part";
    // The numbers 1 to 5000 are padded to one width, so whole records give a multiple of the row
    // length. A block of 65536 bytes, say, ends 20 bytes into row 1490, and that piece must not
    // become a record.
    EXPECT_EQ(rows.size() % R("1", "S").size(), 0u) << "read " << nth << ": a record cut short";
    {
      InjectFaults fault;
      fault.Fail("read students", nth);
      // 99999 is not in the file, so an append that went ahead would change it; the unchanged file
      // below proves the refusal.
      out = RunSession(MakeList({"99999 A"}) + "8 2 0");
    }
    EXPECT_NE(out.find(kFileMenu + read_failed_append + kAsk), std::string::npos) << nth;
    EXPECT_TRUE(GetFile(kTxt) == file) << nth;
  }
}

// A file whose first bytes suggest GBK and a later character UTF-8 is read
// again from its start.  Should it not seek there, nothing of the first
// reading counts: the load says its read failed, the append writes nothing,
// and the append's reading for its status line, once its rows are written,
// tells only how many records it skipped, not which or why.
TEST_F(StudentsFile, AReadingThatCannotStartAgainCountsForNothing) {
  const std::string file = "1 \xC3\xA9 1 1 1\n2 \xE5\xBC\xA0 1 1 1\n";  // é, then 张
  const std::string path = (std::filesystem::path(dir_) / kTxt).string();
  const std::string append = MakeList({"1 X", "3 Y"}) + "8 2 0";
  // The seek that starts a reading again follows its first read; the
  // append's last one is that of its second reading.
  std::vector<std::string> load_calls;
  std::vector<std::string> append_calls;
  AtTerminal got;
  PutFile(kTxt, file);
  {
    InjectFaults record;
    EXPECT_EQ(CountOf(Load().rows, "\n"), 2u) << "the file reads whole";
    load_calls = record.calls;
  }
  {
    InjectFaults record;
    got = RunSessionAtTerminal(append);
    append_calls = record.calls;
  }
  EXPECT_EQ(GetFile(kTxt), file + R("3", "Y"));
  EXPECT_NE(got.status.find(status::Appended(path, 1, status::Skipped().Changed(1, "1"))),
            std::string::npos)
      << Utf8(got.status);
  const long restart_load = CountCalls(load_calls, "seek students", "read students") + 1;
  const long restart_append = CountCalls(append_calls, "seek students", "read students") + 1;
  const long restart_skipped = CountCalls(append_calls, "seek students", "write students");
  ASSERT_GT(restart_skipped, restart_append);

  PutFile(kTxt, file);
  {
    InjectFaults fault;
    fault.Fail("seek students", restart_load);
    const Loaded loaded = Load(MakeList({"7 Old"}));
    EXPECT_EQ(loaded.message, Gbk("读取文件Student_information.txt时出错，只载入了此前的记录\n"));
    EXPECT_EQ(loaded.rows, "(no list)");
  }
  {
    InjectFaults fault;
    fault.Fail("seek students", restart_append);
    got = RunSessionAtTerminal(append);
  }
  EXPECT_NE(got.out.find(kFileMenu +
                         Gbk("读取文件Student_information.txt时出错，未追加任何记录\n") + kAsk),
            std::string::npos)
      << Utf8(got.out);
  EXPECT_EQ(GetFile(kTxt), file);
  {
    InjectFaults fault;
    fault.Fail("seek students", restart_skipped);
    got = RunSessionAtTerminal(append);
  }
  EXPECT_EQ(GetFile(kTxt), file + R("3", "Y"));
  EXPECT_NE(got.status.find(Gbk("已向" + path +
                                "追加1行，跳过1行：其学号已在文件中，或与链表中前面的记录重复\n")),
            std::string::npos)
      << Utf8(got.status);
}

TEST_F(StudentsFile, ClearEmptiesTheFileAndLoadingThenSaysSo) {
  PutFile(kTxt, kRows);
  std::string out = RunSession("8 3 " + kLoad + "2 0");
  EXPECT_EQ(GetFile(kTxt), "");
  EXPECT_NE(out.find(kBuildMenu + kEmptyFile + kAsk + kNoListYet), std::string::npos) << Utf8(out);
  std::remove(kTxt);
  // Clearing a file that does not exist creates it empty.
  RunSession("8 3 0");
  EXPECT_EQ(GetFile(kTxt), "");
}

TEST_F(StudentsFile, ATypedListIsLoadedInTheNextSession) {
  // The typed text differs from the row format: sex 3 is stored as 1 and 90.5 as 90.50, so the
  // file can equal kRows only after that conversion.
  const std::string typed =
      "1 2\n1 Li 3 19 90.5\n2 " + Gbk("王小二") + " 0 20 59\n3 C 1 21 60\n0\n";
  RunSession(typed + "8 2 0");
  EXPECT_EQ(GetFile(kTxt), kRows);
  EXPECT_BYTES(kRows, Load().rows);
}

TEST_F(StudentsFile, OtherFileSubChoicesTouchNoFile) {
  for (const char* choice : {"0", "4", "-1"}) {
    std::string out = RunSession(MakeList({"1 A"}) + "8 " + choice + " 0");
    EXPECT_EQ(ListDir(), "") << choice;
    // The output must end with the submenu and the next question, with no message between them.
    EXPECT_EQ(out.rfind(kFileMenu + kAsk), out.size() - kFileMenu.size() - kAsk.size()) << choice;
  }
}

class ExportFile : public InTempDir {};

TEST_F(ExportFile, RewritesTheWholeListEachTime) {
  RunSession(MakeList({"1 A", "2 B", "3 C"}) + "8 1 0");
  EXPECT_EQ(GetFile(kCsv), R("1", "A") + R("2", "B") + R("3", "C"));
  // 4 1 2 deletes number 2. The shorter list must leave nothing of the earlier three rows behind.
  RunSession(MakeList({"1 A", "2 B", "3 C"}) + "4 1 2 8 1 0");
  EXPECT_EQ(GetFile(kCsv), R("1", "A") + R("3", "C"));
  // Without a list the export still rewrites the file, leaving it empty instead of keeping the old
  // rows.
  RunSession("8 1 0");
  EXPECT_EQ(GetFile(kCsv), "");
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ") << "no temporary file is left";
}

TEST_F(ExportFile, IsNeverReadBack) {
  PutFile(kTxt, R("7", "T"));
  // The export holds record 1 and the students file record 7, so the rows loaded show which of the
  // two was read.
  Loaded got = Load(MakeList({"1 A"}) + "8 1 ");
  EXPECT_BYTES(R("7", "T"), got.rows);
}

// Files that cannot be opened, read or written.
class FileFaults : public InTempDir {};

// A directory at either name is no file: each command says so, naming it,
// and the load finds no file.
TEST_F(FileFaults, ADirectoryInPlaceOfAFile) {
  std::filesystem::create_directory(kTxt);
  std::filesystem::create_directory(kCsv);
  std::string out = RunSession(MakeList({"1 A"}) + "8 1 8 2 8 3 " + kLoad + "0");
  EXPECT_NE(out.find(kFileMenu + refused::NotRegular(kCsv) + refused::kNotExported + kAsk +
                     kFileMenu + refused::NotRegular(kTxt) + refused::kNotAppended + kAsk +
                     kFileMenu + refused::NotRegular(kTxt) + refused::kNotCleared + kAsk +
                     kBuildMenu + kNoFile + kAsk),
            std::string::npos)
      << Utf8(out);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// The companion names of a file whose name is near the 255 bytes a file
// system takes: beside a name too long for its suffix, the name's first
// bytes (cut before a byte that continues a character), "~" and sixteen
// hexadecimal digits of the whole name's FNV-1a hash.  They are the names a
// killed append's journal and a lock file have on disk, which the next
// build must find again, so they are held byte for byte.
TEST(CompanionNames, ANameTooLongForItsSuffixIsCutAndHashed) {
  std::string zhang;
  for (int i = 0; i < 100; ++i) zhang += "\xE5\xBC\xA0";  // 张, 300 bytes
  std::string zhang_kept;
  for (int i = 0; i < 76; ++i) zhang_kept += "\xE5\xBC\xA0";  // 228 of the 230 bytes left
  const struct {
    std::string file;
    std::string suffix;
    std::string companion;
  } cases[] = {
      {"d/Student_information.txt", "-journal", "d/Student_information.txt-journal"},
      {"d/" + std::string(247, 'a'), "-journal", "d/" + std::string(247, 'a') + "-journal"},
      {"d/" + std::string(300, 'a'), "-journal",
       "d/" + std::string(230, 'a') + "~ee7717eba7a17e21-journal"},
      {"d/" + std::string(300, 'a'), "-lock",
       "d/" + std::string(233, 'a') + "~ee7717eba7a17e21-lock"},
      {"d/" + zhang, "-journal", "d/" + zhang_kept + "~f20fd6d41a94e321-journal"},
  };
  for (const auto& c : cases) {
    Path got;
    ASSERT_TRUE(CompanionOf(c.file.c_str(), c.suffix, &got)) << c.file.size();
    EXPECT_EQ(std::string(got.c_str()), c.companion) << c.file.size();
  }
  // A directory so long that the companion does not fit in a path.
  Path none;
  EXPECT_FALSE(
      CompanionOf((std::string(Path::kCapacity - 200, 'd') + "/" + std::string(300, 'a')).c_str(),
                  "-journal", &none));
}

}  // namespace
