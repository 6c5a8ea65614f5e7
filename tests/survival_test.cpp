// The files survive kill -9 of a real process at any moment: the appended
// rows are all there or none, the export is the old or the new, also when
// the students file is linked from two directories.  Each test runs the
// built program as its own process.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/program.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/survival.h"

namespace {

using Clock = std::chrono::steady_clock;

// An append of 150,000 rows is killed at random moments, chosen by time or
// by how far the journal or the file has grown.  Once the program has
// started again, the students file is the old content or the old content
// with every row, and nothing else is left in the directory; a load and an
// append back then change nothing.
TEST_F(Survival, AKilledAppendLeavesTheOldFileOrTheWholeAppend) {
  const std::string old_rows = Rows(1, 1000);
  const std::string complete = old_rows + Rows(1001, 150000);
  const std::string input = InputFile(TypedRecords(1, 150000, "8 2\n0\n"));
  PutFile(kTxt, old_rows);
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(input)), 0);
  auto took = Clock::now() - start;
  ASSERT_TRUE(*GetFile(kTxt) == complete);

  std::mt19937 rng(42);
  int old_seen = 0, complete_seen = 0;
  const int runs = Runs(16);
  for (int k = 0; k < runs; ++k) {
    PutFile(kTxt, old_rows);
    pid_t pid = StartProgram(input);
    if (k % 2 == 0) {
      std::this_thread::sleep_for(took * (rng() % 1000) / 1000);
    } else {
      // By size: somewhere in the journal's rows or in the copy to the file.
      long at = static_cast<long>(rng() % (2 * (complete.size() - old_rows.size())));
      const char* watched =
          at < static_cast<long>(complete.size() - old_rows.size()) ? kJournal : kTxt;
      long size = watched == kJournal ? at : static_cast<long>(old_rows.size()) + at / 2;
      WaitFor([&] { return Size(watched) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    ASSERT_EQ(RunProgram("0").status, 0);
    std::string now = *GetFile(kTxt);
    ASSERT_TRUE(now == old_rows || now == complete)
        << "kill " << k << ": a file of " << now.size() << " bytes, neither old nor whole";
    (now == old_rows ? old_seen : complete_seen)++;
    ASSERT_EQ(ListDir(), std::string(kTxt) + " ") << "kill " << k;
    Ran again = RunProgram("1 4 8 2 0");
    ASSERT_EQ(again.status, 0);
    ASSERT_TRUE(*GetFile(kTxt) == now) << "kill " << k << ": loading and appending back changed it";
  }
  std::printf("kills: %d left the old file, %d the whole append\n", old_seen, complete_seen);
}

// An import of a sheet of 150,000 rows, the first thousand the file holds
// already, killed at random moments as the append is: once the program has
// started again, the students file is the old content or the old content
// with every new row, and nothing else is left; importing again then adds
// what is missing, or nothing.
TEST_F(Survival, AKilledImportLeavesTheOldFileOrTheWholeImport) {
  const std::string old_rows = Rows(1, 1000);
  const std::string complete = old_rows + Rows(1001, 150000);
  std::string csv = "\xEF\xBB\xBF\xE5\xAD\xA6\xE5\x8F\xB7,name,sex,age,score\r\n";
  for (int id = 1; id <= 150000; ++id) csv += std::to_string(id) + ",N,1,20,80\r\n";
  const std::string sheet = InputFile(csv);
  const std::string none = InputFile("");
  const std::vector<std::string> import = {"--import", sheet};
  PutFile(kTxt, old_rows);
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(none, -1, {}, import)), 0);
  auto took = Clock::now() - start;
  ASSERT_TRUE(*GetFile(kTxt) == complete);

  std::mt19937 rng(11);
  int old_seen = 0, complete_seen = 0;
  const int runs = Runs(16);
  for (int k = 0; k < runs; ++k) {
    PutFile(kTxt, old_rows);
    pid_t pid = StartProgram(none, -1, {}, import);
    if (k % 2 == 0) {
      std::this_thread::sleep_for(took * (rng() % 1000) / 1000);
    } else {
      long at = static_cast<long>(rng() % (2 * (complete.size() - old_rows.size())));
      const char* watched =
          at < static_cast<long>(complete.size() - old_rows.size()) ? kJournal : kTxt;
      long size = watched == kJournal ? at : static_cast<long>(old_rows.size()) + at / 2;
      WaitFor([&] { return Size(watched) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    ASSERT_EQ(RunProgram("0").status, 0);
    std::string now = *GetFile(kTxt);
    ASSERT_TRUE(now == old_rows || now == complete)
        << "kill " << k << ": a file of " << now.size() << " bytes, neither old nor whole";
    (now == old_rows ? old_seen : complete_seen)++;
    ASSERT_EQ(ListDir(), std::string(kTxt) + " ") << "kill " << k;
    ASSERT_EQ(Wait(StartProgram(none, -1, {}, import)), 0) << "kill " << k;
    ASSERT_TRUE(*GetFile(kTxt) == complete) << "kill " << k << ": importing again";
  }
  std::printf("import kills: %d left the old file, %d the whole import\n", old_seen, complete_seen);
}

// An export killed at any moment leaves the old export or the new one, and
// at most one temporary file, which the next export removes.
TEST_F(Survival, AKilledExportLeavesTheOldFileOrTheNewOne) {
  const std::string old_export = "old export\n";
  const std::string complete = Rows(1, 150000);
  const std::string input = InputFile(TypedRecords(1, 150000, "8 1\n0\n"));
  PutFile(kCsv, old_export);
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(input)), 0);
  auto took = Clock::now() - start;
  ASSERT_TRUE(*GetFile(kCsv) == complete);

  std::mt19937 rng(7);
  const int runs = Runs(16);
  for (int k = 0; k < runs; ++k) {
    PutFile(kCsv, old_export);
    pid_t pid = StartProgram(input);
    if (k % 2 == 0) {
      std::this_thread::sleep_for(took * (rng() % 1000) / 1000);
    } else {
      long size = static_cast<long>(rng() % complete.size());
      WaitFor([&] { return TempSize(pid, dir_) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    std::string now = *GetFile(kCsv);
    ASSERT_TRUE(now == old_export || now == complete) << "kill " << k << ": " << now.size();
    ASSERT_TRUE(ExportAndAtMostALeftover(ListDir())) << ListDir();
    ASSERT_EQ(RunProgram(MakeList({"7 Z"}) + "8 1 0").status, 0);
    ASSERT_EQ(ListDir(), std::string(kCsv) + " ") << "kill " << k;
    ASSERT_EQ(*GetFile(kCsv), R("7", "Z"));
  }
}

// One students file linked from two directories: an append killed in one
// is completed (or found untouched) by the next session in the other, which
// never loads half of it, and nothing is left in either directory.
TEST_F(Survival, TwoDirectoriesLinkingOneFileShareItsJournal) {
  const std::string old_rows = Rows(1, 1000);
  const std::string complete = old_rows + Rows(1001, 150000);
  const std::string input = InputFile(TypedRecords(1, 150000, "8 2\n0\n"));
  const char shared[] = "../shared/students";
  for (const char* d : {"a", "b", "shared"}) ASSERT_EQ(mkdir(d, 0755), 0);
  ASSERT_EQ(symlink(shared, "a/Student_information.txt"), 0);
  ASSERT_EQ(symlink(shared, "b/Student_information.txt"), 0);
  ASSERT_EQ(chdir("a"), 0);
  PutFile(shared, old_rows);
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(input)), 0);
  auto took = Clock::now() - start;
  ASSERT_TRUE(*GetFile(shared) == complete);

  std::mt19937 rng(6);
  for (int k = 0, runs = Runs(12); k < runs; ++k) {
    ASSERT_EQ(chdir((dir_ + "/a").c_str()), 0);
    PutFile(shared, old_rows);
    pid_t pid = StartProgram(input);
    if (k % 2 == 0) {
      std::this_thread::sleep_for(took * (rng() % 1000) / 1000);
    } else {
      // While the rows are copied from the journal to the file.
      long size = static_cast<long>(old_rows.size() + rng() % (complete.size() - old_rows.size()));
      WaitFor([&] { return Size(shared) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    ASSERT_EQ(chdir("../b"), 0);
    ASSERT_EQ(RunProgram("1 4 8 1 0").status, 0);
    const std::string exported = *GetFile(kCsv);
    ASSERT_TRUE(exported == old_rows || exported == complete)
        << "kill " << k << ": the other directory loaded " << exported.size() << " bytes";
    ASSERT_TRUE(*GetFile(shared) == exported) << "kill " << k;
    ASSERT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << "kill " << k;
    ASSERT_EQ(chdir("../a"), 0);
    ASSERT_EQ(RunProgram("0").status, 0);
    ASSERT_TRUE(*GetFile(shared) == exported) << "kill " << k;
    ASSERT_EQ(ListDir(), std::string(kTxt) + " ") << "kill " << k;
    ASSERT_EQ(chdir("../shared"), 0);
    ASSERT_EQ(ListDir(), "students ") << "kill " << k;
  }
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

}  // namespace
