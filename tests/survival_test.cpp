// The files survive what happens to a real process: kill -9 at any moment,
// the signals of a closed terminal or Ctrl-C, and a second session on the
// same files.  Each test runs the built program as its own process.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kJournal[] = "Student_information.txt-journal";
constexpr char kTemp[] = "Student_information.csv.tmp";

std::string Rows(int first, int last) {
  std::string rows;
  for (int id = first; id <= last; ++id) rows += Row(id);
  return rows;
}

long Size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// How many runs: STUDENTS_KILLS for a longer run.
int Runs(int fallback) {
  const char* v = std::getenv("STUDENTS_KILLS");
  return v != nullptr ? std::atoi(v) : fallback;
}

class Survival : public InTempDir {
 protected:
  // The session's input goes to a file beside the working directory, so
  // that the directory holds only what the program writes.
  std::string InputFile(const std::string& input) {
    std::string path = dir_ + ".input" + std::to_string(inputs_.size());
    PutFile(path, input);
    inputs_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& p : inputs_) std::remove(p.c_str());
    InTempDir::TearDown();
  }

 private:
  std::vector<std::string> inputs_;
};

// Whether `pid` has ended (and waits to be reaped).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return !stat || state == "Z";
}

// Waits until `ready` holds, `pid` ends, or ten seconds pass (a slow
// machine, a sanitizer build); returns whether `ready` held.
template <typename F>
bool WaitFor(F ready, pid_t pid) {
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
    if (ready()) return true;
    if (Ended(pid)) return ready();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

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

// An export killed at any moment leaves the old export or the new one, and
// at most its one temporary file, which the next export takes up.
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
      WaitFor([&] { return Size(kTemp) > size; }, pid);
    }
    kill(pid, SIGKILL);
    Wait(pid);
    std::string now = *GetFile(kCsv);
    ASSERT_TRUE(now == old_export || now == complete) << "kill " << k << ": " << now.size();
    std::string dir = ListDir();
    ASSERT_TRUE(dir == std::string(kCsv) + " " || dir == std::string(kCsv) + " " + kTemp + " ")
        << dir;
    ASSERT_EQ(RunProgram(MakeList({"7 Z"}) + "8 1 0").status, 0);
    ASSERT_EQ(ListDir(), std::string(kCsv) + " ") << "kill " << k;
    ASSERT_EQ(*GetFile(kCsv), R("7", "Z"));
  }
}

// Closing the terminal, Ctrl-C, kill and Ctrl-\ in the middle of a file
// command end the program only once the file is whole.
TEST_F(Survival, EndingSignalsWaitUntilTheFileIsConsistent) {
  const std::string old_rows = Rows(1, 10);
  const std::string append = InputFile(TypedRecords(1, 150000, "8 2\n0\n"));
  const std::string exporting = InputFile(TypedRecords(1, 150000, "8 1\n0\n"));
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
    PutFile(kTxt, old_rows);
    std::remove(kCsv);
    pid_t pid = StartProgram(append);
    ASSERT_TRUE(WaitFor([] { return Size(kJournal) > 0; }, pid)) << "signal " << sig;
    kill(pid, sig);
    int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_TRUE(*GetFile(kTxt) == old_rows + Rows(11, 150000)) << "signal " << sig;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << "signal " << sig;

    pid = StartProgram(exporting);
    ASSERT_TRUE(WaitFor([] { return Size(kTemp) > 0; }, pid)) << "signal " << sig;
    kill(pid, sig);
    status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_TRUE(GetFile(kCsv) == Rows(1, 150000)) << "signal " << sig;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << "signal " << sig;
  }
}

// Output of a background program, read until `text` shows or time is up.
bool OutputShows(int fd, const std::string& text, std::string* seen) {
  for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      seen->append(buf, static_cast<std::size_t>(n));
    }
    if (seen->find(text) != std::string::npos) return true;
  }
  return false;
}

// While another session holds the students file, an append says that it
// waits and writes nothing; it goes on once the other is done.
TEST_F(Survival, ASecondSessionWaitsForTheFirst) {
  const std::string old_rows = Rows(1, 3);
  PutFile(kTxt, old_rows);
  int held = open(kTxt, O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  pid_t pid = StartProgram(InputFile(TypedRecords(1, 5, "8 2\n0\n")), out[1]);
  close(out[1]);
  std::string seen;
  EXPECT_TRUE(
      OutputShows(out[0], Gbk("Student_information.txt正被另一个会话使用，等待其完成…\n"), &seen))
      << Utf8(seen);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(*GetFile(kTxt), old_rows) << "it wrote while the other session held the file";
  close(held);
  EXPECT_EQ(Wait(pid), 0);
  close(out[0]);
  EXPECT_EQ(*GetFile(kTxt), old_rows + Rows(4, 5));
}

// Two sessions appending at once, and two exporting at once: every row of
// both appends is there once and whole, and the export is one of the two
// lists, never a mixture.
TEST_F(Survival, TwoSessionsAtOnceNeverInterleave) {
  PutFile(kTxt, Rows(1, 10));
  pid_t a = StartProgram(InputFile(TypedRecords(1, 80000, "8 2\n8 1\n0\n")));
  pid_t b = StartProgram(InputFile(TypedRecords(100001, 180000, "8 2\n8 1\n0\n")));
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);
  std::string txt = *GetFile(kTxt);
  std::string want = Rows(1, 80000) + Rows(100001, 180000);
  std::vector<std::string> got_rows, want_rows;
  for (const std::string* s : {&txt, &want}) {
    std::vector<std::string>& rows = s == &txt ? got_rows : want_rows;
    for (std::size_t at = 0; at < s->size();) {
      std::size_t end = s->find('\n', at);
      rows.push_back(s->substr(at, end - at));
      at = end + 1;
    }
    std::sort(rows.begin(), rows.end());
  }
  EXPECT_TRUE(got_rows == want_rows) << got_rows.size() << " rows against " << want_rows.size();
  std::string csv = *GetFile(kCsv);
  EXPECT_TRUE(csv == Rows(1, 80000) || csv == Rows(100001, 180000)) << csv.size();
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

}  // namespace
