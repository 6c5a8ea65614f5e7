// What the files promise, on the file systems teachers keep a class on: USB
// sticks formatted FAT, exFAT or NTFS (through the FUSE drivers Linux
// distributions ship) and a network folder (sshfs, mounted twice onto one
// share as two computers see it), with ext4 as the control, which keeps
// every promise.  Each test mounts a real file system of its own and works
// in a class folder on it; without root, FUSE or a tool it skips, saying
// which.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "os/os.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/mounts.h"
#include "support/process.h"
#include "support/program.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/survival.h"
#include "support/texts.h"
#include "support/turns.h"

namespace {

using namespace want;
using Clock = std::chrono::steady_clock;

const std::string kStudentsBusy = Gbk("Student_information.txt正被另一个会话使用，等待其完成…\n");
const std::string kExportBusy = Gbk("Student_information.csv正被另一个会话使用，等待其完成…\n");
const std::string kExportFailed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
const std::string kAppendFailed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
const std::string kExportInPlaceFailed =
    Gbk("写入文件Student_information.csv时出错，该文件可能不完整\n");
const std::string kOldExport = "old export\n";

// The end of a session's output, where what its file commands said stands
// (before the last menus).
std::string LastLines(const std::string& out) {
  return out.substr(out.size() > 600 ? out.size() - 600 : 0);
}

// The program run in directory `dir` (as another user with `as`).
Ran RunIn(const std::string& dir, const std::string& input,
          const std::function<void()>& as = nullptr) {
  return RunProgram(input, [dir, as] {
    if (chdir(dir.c_str()) != 0) _exit(125);
    if (as) as();
  });
}

// The names in `dir`, sorted, as ListDir gives them.
std::string Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& n : names) all += n + " ";
  return all;
}

std::string Without(std::string text, const std::string& line) {
  for (std::size_t at; (at = text.find(line)) != std::string::npos;) text.erase(at, line.size());
  return text;
}

// The same sessions in an ordinary temporary directory on the local disk.
class LocalTwin {
 public:
  LocalTwin() {
    char dir[] = "/tmp/students-local-XXXXXX";
    if (mkdtemp(dir) != nullptr) dir_ = dir;
  }
  ~LocalTwin() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  LocalTwin(const LocalTwin&) = delete;
  LocalTwin& operator=(const LocalTwin&) = delete;
  const std::string& dir() const { return dir_; }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// The test's own files, removed and made anew (fusefat refuses to write a
// file cut back to nothing, as opening it with O_TRUNC does), and read back.
::testing::AssertionResult Put(const char* path, const std::string& bytes) {
  std::remove(path);
  PutFile(path, bytes);
  if (GetFile(path) == bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the file system did not keep the test's own " << path;
}

// What a session prints when every command of it succeeds: the same input
// in a local directory holding `students` (and no export).
std::string SilentOutput(const std::string& input, const std::string& students) {
  LocalTwin local;
  PutFile(local.Path(kTxt), students);
  return RunIn(local.dir(), input).out;
}

class Promises : public ::testing::TestWithParam<FileSystem> {
 protected:
  virtual int Megabytes() const { return 32; }
  void SetUp() override {
    std::string why;
    if (!folder_.Enter(GetParam(), Megabytes(), &why)) GTEST_SKIP() << why;
  }
  void TearDown() override { folder_.Leave(); }

  std::string Dir(int computer = 0) const { return folder_.Dir(computer); }

  // What the next start left after an append ended early: the old file or
  // the whole append, and nothing beside it.  fusefat refuses some writes at
  // the end of a file that was open before (EPERM), so that the start may
  // not complete an append: it keeps the journal then, says so, and the
  // file holds no bytes but the old ones and a first part of the rows.
  ::testing::AssertionResult LeftWholeOrSaid(const std::string& old_rows,
                                             const std::string& complete, const Ran& next) const {
    const std::string now = GetFile(kTxt).value_or("(none)");
    const std::string listing = ListDir();
    if ((now == old_rows || now == complete) && listing == std::string(kTxt) + " ") {
      return ::testing::AssertionSuccess();
    }
    const bool kept = GetParam() == FileSystem::kFat &&
                      listing == std::string(kTxt) + " " + kJournal + " " &&
                      next.out.find(Gbk("无法完成上次中断的追加，")) != std::string::npos &&
                      now.size() >= old_rows.size() && complete.compare(0, now.size(), now) == 0;
    if (kept) return ::testing::AssertionSuccess();
    // What the start said, but for the menu it ends with.
    const std::size_t menu = next.out.find(Gbk("*****一级菜单*****"));
    return ::testing::AssertionFailure()
           << "a file of " << now.size() << " bytes, neither old nor whole, "
           << (complete.compare(0, now.size(), now) == 0 ? "a first part of the append"
                                                         : "not a part")
           << "; beside it: " << listing << "; the start said: " << Utf8(next.out.substr(0, menu));
  }

  ClassFolder folder_;
};

std::string ParamName(const ::testing::TestParamInfo<FileSystem>& info) {
  return NameOf(info.param);
}

const FileSystem kAll[] = {FileSystem::kExt4, FileSystem::kFat, FileSystem::kExfat,
                           FileSystem::kNtfs, FileSystem::kSshfs};
INSTANTIATE_TEST_SUITE_P(On, Promises, ::testing::ValuesIn(kAll), ParamName);

// ---- The same bytes as on a local disk ----------------------------------------

const std::string kBom = "\xEF\xBB\xBF";
const std::string kClass =
    "1001 张伟 1 19 88\n"
    "1002 一二三四五六七八九 0 20 59.5\n"
    "1003 阿依古丽·买买提 0 19 75\n"
    "1004 Li 1 21 90.25\n";

std::string CrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Thousands of UTF-8 rows: reads and writes of many pieces, past the first
// clusters and pages.
std::string ManyUtf8(int count) {
  std::string rows;
  for (int i = 1; i <= count; ++i) rows += std::to_string(10000 + i) + " 张伟 1 20 80\n";
  return rows;
}

// On a file system that promises less for a power cut or a stick pulled out
// (no journal of its own, or FUSE that syncs and renames as it may), the
// person at the terminal is told so once, after the first command that
// writes there; elsewhere never.  The file commands' own lines are as ever.
TEST_P(Promises, APersonIsToldOnceWhereTheFileSystemPromisesLess) {
  const bool less = GetParam() == FileSystem::kFat || GetParam() == FileSystem::kExfat ||
                    GetParam() == FileSystem::kNtfs;
  ASSERT_TRUE(Put(kTxt, Rows(1, 2)));
  const std::string here = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(Dir().c_str()), 0);
  const AtTerminal got = RunSessionAtTerminal(TypedRecords(3, 4, "8 2 8 1 8 2 0"));
  const std::string full = std::filesystem::current_path().string() + "/" + kTxt;
  ASSERT_EQ(chdir(here.c_str()), 0);
  const std::string told = Gbk("文件系统不能保证断电或直接拔出时改动完整，拔出前请先安全弹出\n");
  EXPECT_EQ(CountOf(got.status, told), less ? 1u : 0u) << Utf8(got.status);
  if (less) {
    EXPECT_NE(got.status.find(status::Appended(full, 2) + Gbk(full + "所在的")), std::string::npos)
        << Utf8(got.status);
  }
}

// Load, append, export, clear and append again, on a GBK and on UTF-8
// students files: every session prints what it prints in a local directory,
// and leaves the files and the folder as it leaves them there.
TEST_P(Promises, SessionsGiveTheBytesTheyGiveOnALocalDisk) {
  const struct {
    const char* what;
    std::string students;
  } files[] = {
      {"GBK", Gbk(kClass)},
      {"UTF-8", kClass},
      {"UTF-8 with a byte-order mark and CR LF", kBom + CrLf(kClass)},
      {"3000 rows of UTF-8", ManyUtf8(3000)},
  };
  const std::string inserted = "3 2 " + Gbk("2001 李雷 1 20 80 ") + "3 1 1002 Again 0 19 70 1 ";
  const struct {
    const char* what;
    std::string input;
  } sessions[] = {
      {"load, insert, append, export, load", "1 4 2 " + inserted + "8 2 8 1 1 4 2 0"},
      {"clear, load", "8 3 1 4 2 0"},
      {"append to the empty file, export, load",
       MakeList({Gbk("3001 王芳").c_str(), "3002 Zhou"}) + "8 2 8 1 1 4 2 0"},
  };
  for (const auto& file : files) {
    LocalTwin local;
    PutFile(local.Path(kTxt), file.students);
    ASSERT_TRUE(Put(kTxt, file.students));
    for (const auto& session : sessions) {
      const std::string what = std::string(file.what) + ": " + session.what;
      const Ran there = RunIn(local.dir(), session.input);
      const Ran here = RunIn(Dir(), session.input);
      EXPECT_EQ(here.status, there.status) << what;
      EXPECT_BYTES(there.out, here.out) << what;
      EXPECT_TRUE(GetFile(kTxt) == GetFile(local.Path(kTxt))) << what << ": the students file";
      EXPECT_TRUE(GetFile(kCsv) == GetFile(local.Path(kCsv))) << what << ": the export";
      EXPECT_EQ(ListDir(), Listing(local.dir())) << what;
    }
    std::remove(kTxt);
    std::remove(kCsv);
  }
}

// The rows of records 1..n, padded with blanks to `bytes` in all.
std::string RowsPaddedTo(int n, std::size_t bytes) {
  std::string rows = Rows(1, n);
  return rows + std::string(bytes - rows.size() - 1, ' ') + "\n";
}

// An append of one row up to thousands, to files that end anywhere in a
// cluster or at its end: the file afterwards is the old one or the old one
// with the rows, nothing else, whatever the file system does with writes
// below the end of a file (fusefat loses them or puts them elsewhere) or
// past an end that fills a cluster.
TEST_P(Promises, AnAppendWritesNothingButItsRows) {
  const struct {
    const char* what;
    std::string old;
    int first, last;
  } cases[] = {
      {"one row to a new file", "", 1, 1},
      {"one row after five", Rows(1, 5), 10, 10},
      {"fifty rows after five", Rows(1, 5), 10, 60},
      {"fifty rows after a file of one cluster", RowsPaddedTo(46, 2048), 100, 150},
      {"3000 rows after a file of two clusters", RowsPaddedTo(93, 4096), 100, 3100},
  };
  for (const auto& c : cases) {
    const std::string input = TypedRecords(c.first, c.last, "8 2 0");
    ASSERT_TRUE(Put(kTxt, c.old));
    const Ran ran = RunIn(Dir(), input);
    const std::string now = GetFile(kTxt).value_or("(none)");
    const std::string complete = c.old + Rows(c.first, c.last);
    EXPECT_TRUE(now == c.old || now == complete)
        << c.what << ": a file of " << now.size() << " bytes, neither old nor complete; after "
        << c.old.size() << " bytes: "
        << ::testing::PrintToString(now.substr(std::min(now.size(), c.old.size()), 64));
    if (ran.out == SilentOutput(input, c.old)) {
      EXPECT_TRUE(now == complete) << c.what << ": said nothing, and the rows are not there";
    }
    std::remove(kJournal);
  }
}

// ---- Kills ------------------------------------------------------------------------

constexpr int kKillRows = 20000;

// An append killed at random moments, chosen by time or by how far the
// journal or the file has grown: once the program has started again, the
// file is the old one or the whole append, nothing is left beside it, and a
// load and an append back change nothing.
TEST_P(Promises, AKilledAppendLeavesTheOldFileOrTheWholeAppend) {
  const std::string old_rows = Rows(1, 500);
  const std::string complete = old_rows + Rows(501, kKillRows);
  const std::string input = folder_.ScratchFile(TypedRecords(1, kKillRows, "8 2\n0\n"));
  auto in_dir = [this] {
    if (chdir(Dir().c_str()) != 0) _exit(125);
  };
  ASSERT_TRUE(Put(kTxt, old_rows));
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(input, -1, in_dir)), 0);
  auto took = Clock::now() - start;
  EXPECT_TRUE(GetFile(kTxt) == complete) << "the append without a kill";
  std::remove(kJournal);

  std::mt19937 rng(42);
  for (int k = 0, runs = Runs(6); k < runs; ++k) {
    ASSERT_TRUE(Put(kTxt, old_rows));
    pid_t pid = StartProgram(input, -1, in_dir);
    if (k % 2 == 0) {
      std::this_thread::sleep_for(took * (rng() % 1000) / 1000);
    } else {
      const long rows_bytes = static_cast<long>(complete.size() - old_rows.size());
      const long at = static_cast<long>(rng() % (2 * rows_bytes));
      const char* watched = at < rows_bytes ? kJournal : kTxt;
      const long size = at < rows_bytes ? at : static_cast<long>(old_rows.size()) + at / 2;
      WaitFor([&] { return Size(watched) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    const Ran next = RunIn(Dir(), "0");
    EXPECT_EQ(next.status, 0) << "kill " << k;
    EXPECT_TRUE(LeftWholeOrSaid(old_rows, complete, next)) << "kill " << k;
    const std::string now = GetFile(kTxt).value_or("(none)");
    if (GetFile(kJournal).has_value()) {
      std::remove(kJournal);
      continue;
    }
    EXPECT_EQ(RunIn(Dir(), "1 4 8 2 0").status, 0) << "kill " << k;
    EXPECT_TRUE(GetFile(kTxt) == now) << "kill " << k << ": loading and appending back changed it";
    std::remove(kJournal);
  }
}

// An export killed at random moments leaves the old export or the new one
// and at most one temporary file, which the next export removes.
TEST_P(Promises, AKilledExportLeavesTheOldFileOrTheNewOne) {
  const std::string complete = Rows(1, kKillRows);
  const std::string input = folder_.ScratchFile(TypedRecords(1, kKillRows, "8 1\n0\n"));
  auto in_dir = [this] {
    if (chdir(Dir().c_str()) != 0) _exit(125);
  };
  ASSERT_TRUE(Put(kCsv, kOldExport));
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(input, -1, in_dir)), 0);
  auto took = Clock::now() - start;
  EXPECT_TRUE(GetFile(kCsv) == complete) << "the export without a kill";

  std::mt19937 rng(7);
  for (int k = 0, runs = Runs(6); k < runs; ++k) {
    ASSERT_TRUE(Put(kCsv, kOldExport));
    pid_t pid = StartProgram(input, -1, in_dir);
    if (k % 2 == 0) {
      std::this_thread::sleep_for(took * (rng() % 1000) / 1000);
    } else {
      const long size = static_cast<long>(rng() % complete.size());
      WaitFor([&] { return TempSize(pid, Dir()) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    const std::string now = GetFile(kCsv).value_or("(none)");
    EXPECT_TRUE(now == kOldExport || now == complete) << "kill " << k << ": " << now.size();
    EXPECT_TRUE(ExportAndAtMostALeftover(ListDir())) << "kill " << k << ": " << ListDir();
    EXPECT_EQ(RunIn(Dir(), MakeList({"7 Z"}) + "8 1 0").status, 0);
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ") << "kill " << k << ", after the next export";
    EXPECT_EQ(GetFile(kCsv), R("7", "Z")) << "kill " << k;
  }
}

// Ends the process, as kill -9 would, at the nth call through the platform
// layer's seam (before that call is made).
long kill_at = 0;
long calls_made = 0;
int EndAtNthCall(os::Call, os::Role, std::size_t*) {
  if (++calls_made == kill_at) _exit(0);
  return 0;
}

// Runs `session` in-process in a child that ends at its nth call; true when
// the session came to its end first.
bool EndedBeforeCall(long nth, const std::string& session) {
  return InChild([] {},
                 [&] {
                   kill_at = nth;
                   calls_made = 0;
                   os::SetFaultHook(EndAtNthCall);
                   RunSession(session);
                   os::SetFaultHook(nullptr);
                   return std::string("ended");
                 }) == "ended";
}

// An append ended at each of its calls in turn, until one comes to its end:
// after each, the next start of the program leaves the old file or the
// whole append, and nothing beside it.  The rows take two pieces.
TEST_P(Promises, AnAppendEndedAtAnyCallIsCompletedOrUndoneAtTheNextStart) {
  const std::string old_rows = Rows(1, 2);
  const std::string complete = old_rows + Rows(3, 2000);
  const std::string session = TypedRecords(3, 2000, "8 2 0");
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 500) << "the append never came to its end";
    ASSERT_TRUE(Put(kTxt, old_rows));
    const bool ended = EndedBeforeCall(n, session);
    const Ran next = RunIn(Dir(), "0");
    EXPECT_EQ(next.status, 0) << "call " << n;
    EXPECT_TRUE(LeftWholeOrSaid(old_rows, complete, next)) << "ended at call " << n;
    const std::string now = GetFile(kTxt).value_or("(none)");
    if (ended) {
      EXPECT_TRUE(now == complete) << "the append that ran to its end (" << n - 1 << " calls)";
      break;
    }
    std::remove(kJournal);
  }
}

// The same for an export: the old export or the new one, and after the
// next export nothing but the export.
TEST_P(Promises, AnExportEndedAtAnyCallLeavesTheOldFileOrTheNewOne) {
  const std::string complete = Rows(1, 2000);
  const std::string session = TypedRecords(1, 2000, "8 1 0");
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 500) << "the export never came to its end";
    ASSERT_TRUE(Put(kCsv, kOldExport));
    const bool ended = EndedBeforeCall(n, session);
    const std::string now = GetFile(kCsv).value_or("(none)");
    EXPECT_TRUE(now == kOldExport || now == complete)
        << "ended at call " << n << ": an export of " << now.size() << " bytes";
    EXPECT_TRUE(ExportAndAtMostALeftover(ListDir())) << "ended at call " << n << ": " << ListDir();
    if (ended) {
      EXPECT_TRUE(now == complete) << "the export that ran to its end (" << n - 1 << " calls)";
      break;
    }
    EXPECT_EQ(RunIn(Dir(), MakeList({"7 Z"}) + "8 1 0").status, 0);
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ") << "ended at call " << n << ", next export";
  }
}

// ---- Two sessions at once -----------------------------------------------------

// Two sessions, one on each computer, that have typed their lists and wait
// on their input; Go gives both the same command at once, so that the two
// commands meet however fast each list is typed.
class TwoSessions {
 public:
  TwoSessions(ClassFolder& folder, const std::string typed[2]) {
    // A session that ends early must fail the test, not end it.
    std::signal(SIGPIPE, SIG_IGN);
    for (int s = 0; s < 2; ++s) {
      const std::string fifo = folder.ScratchFile("") + ".fifo";
      out_[s] = folder.ScratchFile("");
      mkfifo(fifo.c_str(), 0600);
      int out = open(out_[s].c_str(), O_WRONLY | O_TRUNC);
      const std::string dir = folder.Dir(s);
      pid_[s] = StartProgram(fifo, out, [dir] {
        if (chdir(dir.c_str()) != 0) _exit(125);
      });
      close(out);
      feed_[s] = open(fifo.c_str(), O_WRONLY);
      WriteAllTo(feed_[s], typed[s]);
    }
  }
  // Gives both `command`, the second `lag` after the first, then the end of
  // their input; returns what each printed, once both have ended.
  std::vector<std::string> Go(const std::string& command, std::chrono::microseconds lag) {
    // Time to take in what was typed: the two then wait on their input.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteAllTo(feed_[0], command);
    std::this_thread::sleep_for(lag);
    WriteAllTo(feed_[1], command);
    std::vector<std::string> outs;
    for (int s = 0; s < 2; ++s) {
      close(feed_[s]);
      status_[s] = Wait(pid_[s]);
      outs.push_back(GetFile(out_[s]).value_or(""));
    }
    return outs;
  }
  int status(int s) const { return status_[s]; }

 private:
  pid_t pid_[2];
  int feed_[2];
  int status_[2] = {-1, -1};
  std::string out_[2];
};

// How long the second session of round k starts after the first: at once,
// then while the first is at work on its journal or its file (an append of
// 1,000 rows takes some 10 to 30 ms on these file systems).
std::chrono::microseconds Lag(int round) {
  static const int lags[] = {0, 3000, 8000, 1000, 15000, 500};
  return std::chrono::microseconds(lags[round % 6] + 37 * (round / 6));
}

// The numbers of a students file's rows, in order; a line that is not a row
// as the program writes it is told in `torn`.
std::vector<int> NumbersOfRows(const std::string& file, std::string* torn) {
  std::vector<int> numbers;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find('\n', at);
    const std::string line = file.substr(at, end == std::string::npos ? end : end + 1 - at);
    at = end == std::string::npos ? file.size() : end + 1;
    const int id = std::atoi(line.c_str());
    if (line != Row(id) && torn->empty()) *torn = line;
    numbers.push_back(id);
  }
  return numbers;
}

// Two sessions append 1,000 rows each at once, from the two computers on
// sshfs (two processes in one mount elsewhere); first with numbers of their
// own, then with half of them shared.  Afterwards, once the program has
// started again, every number is in the file once, on a whole row; each
// session's rows are all there or none (those that the other wrote aside),
// and none unless the session said why.  The files are read on the server:
// a computer may show a file that the other replaced at its old size.
TEST_P(Promises, TwoSessionsAppendingAtOnceLoseNothingUnsaid) {
  const std::string old_rows = Rows(90001, 90010);
  const struct {
    const char* what;
    int first[2], last[2];
  } rounds[] = {
      {"numbers of their own", {1, 100001}, {1000, 101000}},
      {"half of their numbers shared", {1, 501}, {1000, 1500}},
  };
  for (const auto& round : rounds) {
    std::string typed[2], silent[2];
    for (int s = 0; s < 2; ++s) {
      typed[s] = TypedRecords(round.first[s], round.last[s], "");
      silent[s] = SilentOutput(typed[s] + "8 2\n0\n", old_rows);
    }
    for (int k = 0, runs = Runs(4); k < runs; ++k) {
      const std::string what = std::string(round.what) + ", round " + std::to_string(k);
      ASSERT_TRUE(Put(kTxt, old_rows));
      TwoSessions sessions(folder_, typed);
      const std::vector<std::string> outs = sessions.Go("8 2\n0\n", Lag(k));
      bool said[2];
      for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(sessions.status(s), 0) << what << ", session " << s;
        said[s] = Without(outs[s], kStudentsBusy) != silent[s];
      }
      EXPECT_EQ(RunIn(Dir(), "0").status, 0) << what;
      EXPECT_EQ(Listing(folder_.BackingDir()), std::string(kTxt) + " ") << what;
      const std::string file = GetFile(folder_.BackingDir() + "/" + kTxt).value_or("");
      ASSERT_EQ(file.substr(0, old_rows.size()), old_rows) << what << ": the old rows changed";
      std::string torn;
      std::map<int, int> times;
      for (int id : NumbersOfRows(file.substr(old_rows.size()), &torn)) ++times[id];
      EXPECT_EQ(torn, "") << what << ": a row torn";
      long doubled = 0;
      int first_doubled = 0;
      for (const auto& [id, n] : times) {
        if (n > 1 && doubled++ == 0) first_doubled = id;
      }
      EXPECT_EQ(doubled, 0) << what << ": numbers in the file more than once, the first "
                            << first_doubled << " (" << times[first_doubled] << " times)";
      for (int s = 0; s < 2; ++s) {
        const int o = 1 - s;
        long own = 0, own_there = 0, missing = 0;
        for (int id = round.first[s]; id <= round.last[s]; ++id) {
          const bool there = times.count(id) > 0;
          if (!there) ++missing;
          if (id >= round.first[o] && id <= round.last[o]) continue;
          ++own;
          if (there) ++own_there;
        }
        EXPECT_TRUE(own_there == 0 || own_there == own)
            << what << ": session " << s << " wrote " << own_there << " of its " << own << " rows";
        if (!said[s]) {
          EXPECT_EQ(missing, 0) << what << ": session " << s << " said nothing, and " << missing
                                << " rows are lost";
        }
      }
      std::remove(kJournal);
    }
  }
}

// Two sessions export 1,000 rows each at once, from the two computers on
// sshfs (two processes in one mount elsewhere): the export is the old one or
// one of the two lists whole, one of the lists when both said nothing of a
// failure, and nothing is left beside it.
TEST_P(Promises, TwoSessionsExportingAtOnceLeaveOneWholeExport) {
  const struct { int first, last; } lists[] = {{1, 1000}, {5001, 6000}};
  std::string typed[2], silent[2], rows[2];
  for (int s = 0; s < 2; ++s) {
    typed[s] = TypedRecords(lists[s].first, lists[s].last, "");
    silent[s] = SilentOutput(typed[s] + "8 1\n0\n", "");
    rows[s] = Rows(lists[s].first, lists[s].last);
  }
  for (int k = 0, runs = Runs(4); k < runs; ++k) {
    ASSERT_TRUE(Put(kCsv, kOldExport));
    TwoSessions sessions(folder_, typed);
    const std::vector<std::string> outs = sessions.Go("8 1\n0\n", Lag(k));
    EXPECT_EQ(sessions.status(0), 0) << "round " << k;
    EXPECT_EQ(sessions.status(1), 0) << "round " << k;
    const bool a_silent = Without(outs[0], kExportBusy) == silent[0];
    const bool b_silent = Without(outs[1], kExportBusy) == silent[1];
    const std::string now = GetFile(folder_.BackingDir() + "/" + kCsv).value_or("(none)");
    const bool whole = now == rows[0] || now == rows[1];
    EXPECT_TRUE(whole || now == kOldExport)
        << "round " << k << ": an export of " << now.size() << " bytes, neither list";
    if (a_silent && b_silent) {
      EXPECT_TRUE(whole) << "round " << k << ": both said they exported, and the export is "
                         << (now == kOldExport ? "the old one" : "neither list");
    }
    EXPECT_EQ(Listing(folder_.BackingDir()), std::string(kCsv) + " ") << "round " << k;
  }
}

// ---- A full disk ------------------------------------------------------------------

// Fills the file system at `dir` but for some `room` bytes, with the file
// `dir`/filler.
void FillUpBut(const std::string& dir, long room) {
  const std::string filler = dir + "/filler";
  int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << filler;
  std::string block(1 << 16, 'f');
  off_t size = 0;
  for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
  ASSERT_GT(size, room);
  ASSERT_EQ(ftruncate(fd, size - room), 0);
  fsync(fd);
  close(fd);
}

class FullDisk : public Promises {
 protected:
  int Megabytes() const override { return 16; }
};
INSTANTIATE_TEST_SUITE_P(On, FullDisk, ::testing::ValuesIn(kAll), ParamName);

// Growing lists are exported and appended until the file system is full:
// each time the export is the old one or the new one, the students file the
// old one or complete, and the program says which it could not write, ends
// with status 0 and prints the list after it; nothing is left beside the
// files.
TEST_P(FullDisk, ExportsAndAppendsUntilTheDiskIsFullKeepTheFilesWhole) {
  ASSERT_TRUE(Put(kTxt, Rows(1, 100)));
  ASSERT_TRUE(Put(kCsv, kOldExport));
  ASSERT_NO_FATAL_FAILURE(FillUpBut(folder_.BackingDir() + "/..", 200 << 10));
  bool export_failed = false, append_failed = false;
  for (int step = 1; step <= 30 && !(export_failed && append_failed); ++step) {
    const std::string what = "step " + std::to_string(step);
    const std::string list = Rows(1, 400 * step);
    const std::string csv_before = GetFile(kCsv).value_or("");
    const std::string txt_before = GetFile(kTxt).value_or("");
    const Ran ran = RunIn(Dir(), TypedRecords(1, 400 * step, "8 1 8 2 2 0"));
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0)
        << what << ": " << ran.status;
    EXPECT_TRUE(LastPrint(ran.out) == list) << what << ": the session did not go on to print";
    const std::string csv = GetFile(kCsv).value_or("(none)");
    const std::string txt = GetFile(kTxt).value_or("(none)");
    EXPECT_TRUE(csv == csv_before || csv == list) << what << ": an export of " << csv.size();
    EXPECT_TRUE(txt == txt_before || txt == list) << what << ": a students file of " << txt.size();
    if (csv != list) {
      export_failed = true;
      EXPECT_NE(ran.out.find(kExportFailed), std::string::npos) << what << ": not told\n"
                                                                << Utf8(ran.out.substr(0, 2000));
    }
    if (txt != list) {
      append_failed = true;
      EXPECT_NE(ran.out.find(kAppendFailed), std::string::npos) << what << ": not told";
    }
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << what;
  }
  EXPECT_TRUE(export_failed && append_failed) << "the file system never filled up";
}

// ---- Another user, on file systems without owners -----------------------------------

constexpr unsigned kUser = 1001;

// The user's own class folder, on the file systems a user can reach that
// root mounted: on exFAT and NTFS every file reports owner root and mode
// 0777 whoever made it, and changing the mode succeeds without effect; on
// ext4, the control, the files are the user's.
class AnotherUser : public Promises {
 protected:
  void SetUp() override {
    Promises::SetUp();
    if (IsSkipped()) return;
    // Without owners (exFAT, NTFS) nothing changes.
    if (chown(".", kUser, kUser) != 0) {
    }
    DoAs(kUser, kUser, [] {
      PutFile(kTxt, Rows(1, 3));
      PutFile(kCsv, kOldExport);
    });
  }
};
INSTANTIATE_TEST_SUITE_P(On, AnotherUser,
                         ::testing::Values(FileSystem::kExt4, FileSystem::kExfat,
                                           FileSystem::kNtfs),
                         ParamName);

// The program may say that the file system keeps no modes; never that it
// could not write.
TEST_P(AnotherUser, AppendsSucceed) {
  const Ran ran = RunIn(Dir(), TypedRecords(4, 6, "8 2 0"), AsUser(kUser, kUser));
  EXPECT_EQ(ran.out.find(kAppendFailed), std::string::npos) << Utf8(LastLines(ran.out));
  EXPECT_EQ(GetFile(kTxt), Rows(1, 6));
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// The export replaces the file (a reader holding the old one keeps reading
// the old rows), rather than rewriting it in place, which a kill tears.
TEST_P(AnotherUser, ExportsReplaceTheFile) {
  int old = open(kCsv, O_RDONLY);
  ASSERT_GE(old, 0);
  const Ran ran = RunIn(Dir(), TypedRecords(1, 3, "8 1 0"), AsUser(kUser, kUser));
  char seen[64] = {};
  const ssize_t n = pread(old, seen, sizeof seen - 1, 0);
  close(old);
  EXPECT_EQ(ran.out.find(kExportFailed), std::string::npos) << Utf8(LastLines(ran.out));
  EXPECT_EQ(ran.out.find(kExportInPlaceFailed), std::string::npos) << Utf8(LastLines(ran.out));
  EXPECT_EQ(GetFile(kCsv), Rows(1, 3));
  EXPECT_EQ(std::string(seen, n > 0 ? n : 0), kOldExport) << "rewritten in place";
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// A temporary file the user's killed export left is removed by the user's
// next export, though the file system says root owns it.
TEST_P(AnotherUser, TheNextExportRemovesAKilledExportsTemporaryFile) {
  const std::string leftover = std::string(kCsv) + ".tmp.0123456789abcdef";
  DoAs(kUser, kUser, [&] { PutFile(leftover, Rows(1, 2).substr(0, 50)); });
  EXPECT_EQ(RunIn(Dir(), TypedRecords(1, 3, "8 1 0"), AsUser(kUser, kUser)).status, 0);
  EXPECT_EQ(GetFile(kCsv), Rows(1, 3));
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// ---- Stamps of whole seconds ---------------------------------------------------------

// Loaded, 7 inserted in front of the list, then the file rewritten in place
// by another program to the same size within the same second (5 now 7, as
// an editor would), then appended: 5, which the file no longer holds, is
// appended, and 7, which it holds again, is not.  Where stamps have whole
// seconds only the size and the inode are left to tell the change, and they
// cannot.
TEST_P(Promises, ARewriteToTheSameSizeWithinASecondIsSeen) {
  const std::string loaded = Row(1, "X") + Row(5, "Y");
  const std::string rewritten = Row(1, "X") + Row(7, "Y");
  ASSERT_EQ(loaded.size(), rewritten.size());
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 4) << "never within one second";
    // From the start of a second, so that all of it fits in the one.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000 - now.tv_nsec + 10000000));
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t second = now.tv_sec;
    time_t rewritten_at = 0;
    bool kept = false;
    std::remove(kTxt);
    const AfterAppend got = AppendAfterLoad(loaded, [&] {
      // In place, as an editor saving over the file, or a program
      // patching one number.
      int fd = open(kTxt, O_WRONLY);
      kept = fd >= 0 && pwrite(fd, rewritten.data(), rewritten.size(), 0) ==
                            static_cast<ssize_t>(rewritten.size());
      close(fd);
      kept = kept && GetFile(kTxt) == rewritten;
      timespec t;
      clock_gettime(CLOCK_REALTIME, &t);
      rewritten_at = t.tv_sec;
    });
    ASSERT_TRUE(kept) << "the file system did not keep the other program's rewrite";
    if (rewritten_at != second) continue;
    EXPECT_EQ(got.file, rewritten + Row(5, "Y"));
    break;
  }
}

}  // namespace
