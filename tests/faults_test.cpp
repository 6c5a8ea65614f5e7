// Faults injected at every allocation and every file operation of a
// session: each is reported, the list stays whole, and the files are either
// as they were or as the command meant them to be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/heap.h"
#include "console/console.h"
#include "console/output.h"
#include "list/node.h"
#include "sheet/sheet_commands.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"
#include "support/turns.h"

namespace {

using namespace want;

std::vector<std::string> Lines(const std::string& rows) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < rows.size();) {
    std::size_t end = rows.find('\n', at);
    lines.push_back(rows.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Every printing of the list in `output`, in order ("" for the empty list).
std::vector<std::vector<std::string>> Prints(const std::string& output) {
  std::vector<std::vector<std::string>> prints;
  for (std::size_t at = 0;; ++at) {
    std::size_t header = output.find(kHeader, at);
    std::size_t none = output.find(kNoListYet, at);
    if (header == std::string::npos && none == std::string::npos) return prints;
    if (none < header) {
      prints.push_back({});
      at = none;
      continue;
    }
    std::size_t rows = header + kHeader.size();
    prints.push_back(Lines(output.substr(rows, output.find(kPromptOnly, rows) - rows)));
    at = header;
  }
}

// A list left whole by a command that met a refused allocation.  After a
// load, a first part of the file's records (a load that stopped); after any
// other command, its records less at most one, in any order (a refused
// record, a sort that could not run): never the loss of the list.
bool Whole(const std::vector<std::string>& got, const std::vector<std::string>& want, bool load) {
  if (load) return got.size() <= want.size() && std::equal(got.begin(), got.end(), want.begin());
  if (got.size() + 1 < want.size() || got.size() > want.size()) return false;
  std::vector<std::string> a = got, b = want;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

class Faults : public InTempDir {};

// The session's output, each load (1 4) started once the file is older than
// its stamps can tell from the load, so that every run keeps the numbers of
// the load alike and allocates alike, however busy the machine.
std::string RunWaitingBeforeLoads(const std::string& session) {
  Turns turns;
  for (std::size_t at = 0; at < session.size();) {
    std::size_t load = session.find("1 4\n", at + 1);
    if (load == std::string::npos) load = session.size();
    turns.turns.push_back({at == 0 ? std::function<void()>() : WaitPastTheStampsResolution,
                           session.substr(at, load - at)});
    at = load;
  }
  const long live = LiveNodes();
  turns.Run();
  EXPECT_EQ(LiveNodes(), live) << "records leaked by the session";
  return turns.screen;
}

TEST_F(Faults, EveryAllocationOfASessionMayFail) {
  const std::string session =
      "1 2\n1 A 1 20 80\n3 B 1 20 70\n2 C 1 20 60\n3 D 1 20 50\n0\n2\n"  // build
      "3 1 9 N 1 20 80 2\n2\n"                                           // insert
      "9\n2\n"                                                           // sort
      "8 2\n"                                                            // append
      "1 4\n2\n"                                                         // load
      "1 3\n5 E 1 20 90\n4 F 1 20 91\n5 G 1 20 92\n0\n2\n"               // ordered build
      "8 2\n1 4\n2\n"                                                    // append, load
      "3 1 99 Z 1 20 80 1\n8 2\n0\n";  // an append out of order, which sorts the numbers
  std::remove(kTxt);
  long before = heap::Allocations();
  const std::string baseline = RunWaitingBeforeLoads(session);
  const long allocations = heap::Allocations() - before;
  const auto want = Prints(baseline);
  ASSERT_EQ(want.size(), 6u);
  ASSERT_GT(allocations, 20);
  const std::string no_memory = Gbk("内存不足");
  for (long k = 1; k <= allocations; ++k) {
    std::remove(kTxt);
    heap::FailNth(k);
    std::string out = RunWaitingBeforeLoads(session);
    heap::FailNth(0);
    EXPECT_EQ(CountOf(out, no_memory), 1u) << "allocation " << k << ":\n" << Utf8(out);
    // The session goes on to its end.  The first printing that differs
    // follows the command that met the failure and shows its list whole;
    // later ones may differ further (a refused record is not appended, say).
    auto got = Prints(out);
    ASSERT_EQ(got.size(), want.size()) << "allocation " << k << ":\n" << Utf8(out);
    auto differs = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    if (differs < static_cast<long>(got.size())) {
      const bool after_load = differs == 3 || differs == 5;
      EXPECT_TRUE(Whole(got[differs], want[differs], after_load))
          << "allocation " << k << ", printing " << differs << ": got\n"
          << ::testing::PrintToString(got[differs]) << "\nintended\n"
          << ::testing::PrintToString(want[differs]);
    }
  }
}

// A list large enough that its rows take several writes.
std::string TypedList(int records) {
  std::string in = "1 2\n";
  for (int i = 1; i <= records; ++i) in += std::to_string(i) + " N 1 20 80\n";
  return in + "0\n";
}

const std::string kOldExport = "old export\n";
const std::string kOldStudents = "     1         X        1       20    80.00\n";
const std::string kExportFailed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
const std::string kAppendFailed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
const std::string kAppendReadFailed =
    Gbk("读取文件Student_information.txt时出错，未追加任何记录\n");

// Each call of the two save commands fails in turn: the command that met it
// says so and leaves its file as it was, or (for the calls whose failure
// loses nothing, such as removing a finished journal) nothing is said; the
// other file is as the session meant it, and once one more session has
// started, no other file is left in the directory.
TEST_F(Faults, EveryFileCallOfTheSaveCommandsMayFail) {
  const std::string list = TypedList(3000);
  PutFile(kCsv, kOldExport);
  PutFile(kTxt, kOldStudents);
  std::vector<std::string> calls;
  {
    InjectFaults record;
    RunSession(list + "8 1 8 2 0");
    calls = record.calls;
  }
  const std::string new_export = *GetFile(kCsv);
  const std::string new_students = *GetFile(kTxt);
  ASSERT_GT(new_export.size(), 2u << 16) << "the rows must take three writes";
  std::map<std::string, long> seen;
  for (const std::string& call : calls) {
    long nth = ++seen[call];
    const std::string what = call + " #" + std::to_string(nth);
    PutFile(kCsv, kOldExport);
    PutFile(kTxt, kOldStudents);
    std::string out;
    {
      InjectFaults fault;
      fault.Fail(call, nth);
      out = RunSession(list + "8 1 8 2 0");
    }
    bool export_failed = out.find(kExportFailed) != std::string::npos;
    bool append_failed = out.find(kAppendFailed) != std::string::npos ||
                         out.find(kAppendReadFailed) != std::string::npos;
    EXPECT_FALSE(export_failed && append_failed) << what;
    EXPECT_TRUE(GetFile(kCsv) == (export_failed ? kOldExport : new_export)) << what;
    EXPECT_TRUE(GetFile(kTxt) == (append_failed ? kOldStudents : new_students)) << what;
    RunSession("0");
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << what;
    EXPECT_TRUE(GetFile(kTxt) == (append_failed ? kOldStudents : new_students)) << what;
  }
}

// The syncs that make each file durable are made, in their order, also when
// a journal left behind is completed at the start, and a failure of any of
// them is reported with the old file kept.
TEST_F(Faults, TheSyncsThatEachSaveNeedsAreMadeAndChecked) {
  const std::string list = MakeList({"1 A", "2 B"});
  const std::string journal = CommittedJournal(kOldStudents, list);
  PutFile(kTxt, kOldStudents);
  PutFile(kJournal, journal);
  RunSession("0");
  const std::string completed = *GetFile(kTxt);
  struct Case {
    const char* what;
    std::string session;
    std::string students;               // the students file before the session
    bool journal_left;                  // a journal is there before it
    std::vector<std::string> in_order;  // calls that must come in this order
  } const cases[] = {
      {"export",
       list + "8 1 0",
       kOldStudents,
       false,
       {"write export-temp", "sync export-temp", "replace export-temp", "syncdir directory"}},
      {"append",
       list + "8 2 0",
       kOldStudents,
       false,
       {"write journal", "sync journal", "write journal", "sync journal", "syncdir directory",
        "write students", "sync students", "remove journal"}},
      {"a journal completed at the start",
       "0",
       kOldStudents,
       true,
       {"write students", "sync students", "remove journal"}},
      {"a journal whose rows were all in the file already",
       "0",
       completed,
       true,
       {"sync students", "remove journal"}},
  };
  for (const Case& c : cases) {
    PutFile(kCsv, kOldExport);
    PutFile(kTxt, c.students);
    if (c.journal_left) PutFile(kJournal, journal);
    InjectFaults record;
    RunSession(c.session);
    std::size_t at = 0;
    for (const std::string& call : record.calls) {
      if (at < c.in_order.size() && call == c.in_order[at]) ++at;
    }
    EXPECT_EQ(at, c.in_order.size()) << c.what << ": missing " << c.in_order[at] << " in\n"
                                     << ::testing::PrintToString(record.calls);
    EXPECT_EQ(GetFile(kJournal), std::nullopt) << c.what;
  }
  struct Failure {
    const char* command;
    const char* call;
    long nth;
  } const failures[] = {
      {"8 1", "sync export-temp", 1},  {"8 2", "sync journal", 1},  {"8 2", "sync journal", 2},
      {"8 2", "syncdir directory", 1}, {"8 2", "sync students", 1},
  };
  for (const Failure& f : failures) {
    PutFile(kCsv, kOldExport);
    PutFile(kTxt, kOldStudents);
    std::string out;
    {
      InjectFaults fault;
      fault.Fail(f.call, f.nth);
      out = RunSession(list + f.command + " 0");
    }
    const bool exporting = std::string(f.command) == "8 1";
    EXPECT_NE(out.find(kFileMenu + (exporting ? kExportFailed : kAppendFailed) + kAsk),
              std::string::npos)
        << f.call << " #" << f.nth << ":\n"
        << Utf8(out);
    EXPECT_EQ(GetFile(kCsv), kOldExport) << f.call;
    EXPECT_EQ(GetFile(kTxt), kOldStudents) << f.call;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << f.call;
  }
}

// Where the journal may not be made (a directory the user may not write, or
// one the system keeps read-only), the rows go straight to the file, and the
// session tells what it tells with a journal: the records appended, none
// left unsaved.
TEST_F(Faults, AnAppendWithoutAJournalTellsWhatAnAppendWithOneTells) {
  const std::string session = MakeList({"7 A", "8 B"}) + "8 2 0";
  PutFile(kTxt, kOldStudents);
  const AtTerminal journaled = RunSessionAtTerminal(session);
  ASSERT_EQ(GetFile(kTxt), kOldStudents + R("7", "A") + R("8", "B"));
  for (int refusal : {EACCES, EPERM, EROFS}) {
    PutFile(kTxt, kOldStudents);
    AtTerminal direct;
    {
      InjectFaults fault;
      fault.Fail("open journal", 1, refusal);
      direct = RunSessionAtTerminal(session);
      EXPECT_EQ(CountCalls(fault.calls, "write journal"), 0) << refusal;
    }
    EXPECT_EQ(GetFile(kTxt), kOldStudents + R("7", "A") + R("8", "B")) << refusal;
    EXPECT_BYTES(journaled.out, direct.out);
    EXPECT_BYTES(journaled.status, direct.status);
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << refusal;
  }
}

// A journal left by an ended append, met by a load and completed under its
// lock; should the file's state then not be had, the load stops there as
// at a file that does not open, and loads nothing.  The rows are in the
// file all the same.
TEST_F(Faults, ALoadStopsWhenTheFileCannotBeToldAfterItsJournalIsCompleted) {
  const std::string journal = CommittedJournal(kOldStudents, MakeList({"7 A"}));
  // The journal appears once the session has started.
  auto load = [&](InjectFaults& faults) {
    PutFile(kTxt, kOldStudents);
    Turns session;
    session.turns = {{[&] {
                        PutFile(kJournal, journal);
                        faults.calls.clear();
                      },
                      "1 4 2 0\n"}};
    session.Run();
    return session.screen;
  };
  std::vector<std::string> calls;
  {
    InjectFaults record;
    load(record);
    calls = record.calls;
  }
  const std::string completed = *GetFile(kTxt);
  ASSERT_EQ(completed, kOldStudents + R("7", "A"));
  // The state asked for first once the journal is gone.
  long nth = 0;
  bool removed = false;
  for (const std::string& call : calls) {
    if (call == "remove journal") removed = true;
    if (call != "info students") continue;
    ++nth;
    if (removed) break;
  }
  ASSERT_TRUE(removed) << ::testing::PrintToString(calls);
  InjectFaults fault;
  fault.Fail("info students", nth);
  const std::string out = load(fault);
  EXPECT_NE(out.find(kBuildMenu + Gbk("找不到文件\n")), std::string::npos) << Utf8(out);
  EXPECT_EQ(LastPrint(out), "(no list)");
  EXPECT_EQ(GetFile(kTxt), completed);
  EXPECT_EQ(GetFile(kJournal), std::nullopt);
}

// A students file that opened but cannot be looked at is not written: the
// append says it failed, and the file stays as it was.
TEST_F(Faults, AnAppendToAFileThatCannotBeLookedAtWritesNothing) {
  PutFile(kTxt, kOldStudents);
  std::string out;
  {
    InjectFaults fault;
    fault.Fail("info students");
    out = RunSession(MakeList({"7 A"}) + "8 2 0");
    EXPECT_EQ(CountCalls(fault.calls, "write students"), 0);
  }
  EXPECT_NE(out.find(kFileMenu + kAppendFailed + kAsk), std::string::npos) << Utf8(out);
  EXPECT_EQ(GetFile(kTxt), kOldStudents);
  EXPECT_EQ(ListDir(), std::string(kTxt) + " ");
}

// An append that made the students file and then could not write its rows
// leaves no file behind: as if it had never run, with the line that says
// the file could not be made.
TEST_F(Faults, AnAppendThatMadeTheFileAndFailsLeavesNone) {
  for (const char* call : {"write students", "sync students"}) {
    std::remove(kTxt);
    std::string out;
    {
      InjectFaults fault;
      fault.Fail(call);
      out = RunSession(MakeList({"2 A"}) + "8 2 0");
    }
    EXPECT_NE(
        out.find(kFileMenu + Gbk("无法创建文件Student_information.txt，未追加任何记录\n") + kAsk),
        std::string::npos)
        << call << Utf8(out);
    EXPECT_EQ(GetFile(kTxt), std::nullopt) << call;
  }
}

// A file system that cannot sync a directory says so with EINVAL: the
// names are as durable as it makes them, and nothing failed.
TEST_F(Faults, ADirectoryThatCannotBeSyncedIsNoFailure) {
  for (const char* command : {"8 1 0", "8 2 0"}) {
    PutFile(kCsv, kOldExport);
    PutFile(kTxt, kOldStudents);
    InjectFaults fault;
    for (long nth = 1; nth <= 3; ++nth) fault.Fail("syncdir directory", nth, EINVAL);
    std::string out = RunSession(MakeList({"2 A"}) + command);
    EXPECT_EQ(out.find(Gbk("无法")), std::string::npos) << command << Utf8(out);
    EXPECT_GT(CountCalls(fault.calls, "syncdir directory"), 0) << command;
    const bool exporting = command[2] == '1';
    EXPECT_EQ(GetFile(kCsv), exporting ? R("2", "A") : kOldExport) << command;
    EXPECT_EQ(GetFile(kTxt), exporting ? kOldStudents : kOldStudents + R("2", "A")) << command;
  }
}

TEST_F(Faults, ClearingReportsAFailedTruncateSyncOrClose) {
  const std::string failed = Gbk("无法清空文件Student_information.txt\n");
  for (const char* call : {"truncate students", "sync students", "close students"}) {
    PutFile(kTxt, kOldStudents);
    InjectFaults fault;
    fault.Fail(call);
    std::string out = RunSession("8 3 0");
    EXPECT_NE(out.find(kFileMenu + failed + kAsk), std::string::npos) << call << Utf8(out);
  }
}

// An import that meets a failing file call either says what it added, or,
// when only the count of its skipped rows could not be had, that it added
// the numbers the file lacked; or adds nothing and says why.  The sheet is
// read whole and closed before the students file is opened: it is not held
// open through the append.
TEST_F(Faults, AnImportSaysWhatItAddedWhateverFileCallFails) {
  PutFile("class.csv", "学号,姓名,性别,年龄,成绩\n1,Li,1,19,80\n7,Wang,1,20,80\n");
  const std::string added = kOldStudents + R("7", "Wang");
  const std::string told =
      Gbk("已从class.csv向Student_information."
          "txt加入1条记录，跳过1行：学号1在学生文件中已有不同的记录，"
          "未改动\n");
  const std::string untold =
      Gbk("已从class.csv向Student_information."
          "txt加入学号还不在其中的记录；内存不足，无法细数加入和跳过的"
          "行\n");
  struct Import {
    int status;
    std::string out;
    std::string err;
    std::optional<std::string> students;
  };
  auto import = [] {
    Import got;
    {
      Console io("");
      Output out;
      got.status = ImportSheet(io, out, "class.csv");
      io.out.Flush();
      out.Flush();
      got.out = out.collected();
      got.err = io.out.collected();
    }
    got.students = GetFile(kTxt);
    // What a failure left behind (a journal to complete) is not the next
    // import's to meet.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename() != "class.csv") std::filesystem::remove_all(entry.path());
    }
    return got;
  };
  std::vector<std::string> calls;
  {
    PutFile(kTxt, kOldStudents);
    InjectFaults record;
    const Import whole = import();
    calls = record.calls;
    EXPECT_EQ(whole.status, 0);
    EXPECT_BYTES(told, whole.out);
    EXPECT_EQ(whole.err, "");
    EXPECT_TRUE(whole.students == added);
  }
  EXPECT_EQ(CountCalls(calls, "close sheet", "open students"), 1);
  EXPECT_EQ(CountCalls(calls, "read sheet", "close sheet"), CountCalls(calls, "read sheet"));
  std::map<std::string, long> seen;
  long untold_seen = 0;
  for (const std::string& call : calls) {
    const long nth = ++seen[call];
    const std::string what = call + " #" + std::to_string(nth);
    PutFile(kTxt, kOldStudents);
    Import got;
    {
      InjectFaults fault;
      fault.Fail(call, nth);
      got = import();
    }
    if (got.status == 0) {
      EXPECT_TRUE(got.out == told || got.out == untold) << what << ": " << Utf8(got.out);
      EXPECT_EQ(got.err, "") << what;
      EXPECT_TRUE(got.students == added) << what;
      if (got.out == untold) ++untold_seen;
    } else {
      EXPECT_EQ(got.out, "") << what;
      EXPECT_EQ(CountOf(got.err, "\n"), 1u) << what << ": " << Utf8(got.err);
    }
  }
  EXPECT_GT(untold_seen, 0) << "no failure left the skipped rows uncounted";
}

}  // namespace
