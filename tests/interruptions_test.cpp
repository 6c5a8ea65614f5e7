// A real process interrupted: the signals of a closed terminal, Ctrl-C,
// kill and Ctrl-\ wait until the file is consistent, and a second session
// waits for the first.  Each test runs the built program as its own process.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "os/os.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/survival.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    ASSERT_TRUE(WaitFor([&] { return TempSize(pid, dir_) > 0; }, pid)) << "signal " << sig;
    kill(pid, sig);
    status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
    EXPECT_TRUE(GetFile(kCsv) == Rows(1, 150000)) << "signal " << sig;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << "signal " << sig;
  }
}

// An ending signal at any moment of an export, the moment its temporary
// file is made included, leaves the old export or the new one and nothing
// beside it.
TEST_F(Survival, AnEndingSignalAtAnyMomentOfAnExportLeavesNoTemporaryFile) {
  const std::string old_export = "old export\n";
  const std::string complete = Rows(1, 20000);
  const std::string input = InputFile(TypedRecords(1, 20000, "8 1\n0\n"));
  auto start = Clock::now();
  ASSERT_EQ(Wait(StartProgram(input)), 0);
  auto took = Clock::now() - start;
  std::mt19937 rng(8);
  const int signals[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};
  for (int k = 0, runs = Runs(40); k < runs; ++k) {
    PutFile(kCsv, old_export);
    pid_t pid = StartProgram(input);
    std::this_thread::sleep_for(took * (rng() % 1100) / 1000);
    kill(pid, signals[k % 4]);
    Wait(pid);
    const std::string now = *GetFile(kCsv);
    ASSERT_TRUE(now == old_export || now == complete) << "signal " << k << ": " << now.size();
    ASSERT_EQ(ListDir(), std::string(kCsv) + " ") << "signal " << k;
  }
}

// An ending signal that comes while the export's temporary file exists (raised
// here from the seam, in a child process running a session) takes effect
// once the file is renamed into place: nothing is left beside the export,
// with a file made without a name and linked in, and with one made under a
// name.
TEST_F(Survival, AnEndingSignalWhileTheTemporaryFileExistsWaitsForTheRename) {
  struct Case {
    bool unnamed;
    os::Call raise_at;
  } const cases[] = {{true, os::Call::kLink}, {false, os::Call::kWrite}};
  for (const Case& c : cases) {
    PutFile(kCsv, "old export\n");
    static const Case* current;
    current = &c;
    pid_t pid = fork();
    if (pid == 0) {
      os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
        static int opens = 0;
        if (role != os::Role::kExportTemp) return 0;
        // The first open makes the file without a name, or cannot.
        if (call == os::Call::kOpen && ++opens == 1 && !current->unnamed) return EOPNOTSUPP;
        if (call == current->raise_at) raise(SIGTERM);
        return 0;
      });
      RunSession(MakeList({"1 A"}) + "8 1 0");
      _exit(0);
    }
    int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.unnamed << " " << status;
    EXPECT_EQ(GetFile(kCsv), R("1", "A")) << c.unnamed;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ") << c.unnamed;
  }
}

// An ending signal raised in the middle of an append or a clear (from the
// seam, in a child process running a session) takes effect once the
// command is done: the rows all in the file and no journal left beside it,
// or the file emptied.  No lock file can be made here, whose holding would
// hold the signals too: the command holds them itself.
TEST_F(Survival, AnEndingSignalDuringAnAppendOrAClearWaitsForItsEnd) {
  struct Case {
    const char* what;
    const char* command;
    os::Role role;
    os::Call raise_at;
    std::string after;
  } const cases[] = {
      {"an append, at the journal's first write", "8 2 0", os::Role::kJournal, os::Call::kWrite,
       R("1", "X") + R("2", "A")},
      {"a clear, at the truncate", "8 3 0", os::Role::kStudents, os::Call::kTruncate, ""},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, R("1", "X"));
    static const Case* current;
    current = &c;
    pid_t pid = fork();
    if (pid == 0) {
      os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
        if (role == os::Role::kLockFile && call == os::Call::kOpen) return EACCES;
        if (role == current->role && call == current->raise_at) raise(SIGTERM);
        return 0;
      });
      RunSession(MakeList({"2 A"}) + current->command);
      _exit(0);
    }
    int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what << " " << status;
    EXPECT_EQ(GetFile(kTxt), c.after) << c.what;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << c.what;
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

// Two sessions appending partly the same numbers at once, and exporting at
// once: each number is in the file once, every row whole, and the export is
// one of the two lists.  The test holds a shared lock on the file until
// both wait for it, so that an append that took a shared lock (or none)
// shows every time.
TEST_F(Survival, TwoSessionsAtOnceNeverInterleave) {
  PutFile(kTxt, Rows(1, 10));
  int held = open(kTxt, O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  const std::string outputs[] = {dir_ + ".out-a", dir_ + ".out-b"};
  const std::string inputs[] = {InputFile(TypedRecords(1, 80000, "8 2\n8 1\n0\n")),
                                InputFile(TypedRecords(40001, 120000, "8 2\n8 1\n0\n"))};
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    int out = open(outputs[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pids[i] = StartProgram(inputs[i], out);
    close(out);
  }
  const std::string waiting = Gbk("Student_information.txt正被另一个会话使用，等待其完成…\n");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(
        WaitFor([&] { return GetFile(outputs[i])->find(waiting) != std::string::npos; }, pids[i]))
        << "session " << i << " did not wait for the lock";
  }
  EXPECT_TRUE(*GetFile(kTxt) == Rows(1, 10)) << "written while the test held the file";
  close(held);
  EXPECT_EQ(Wait(pids[0]), 0);
  EXPECT_EQ(Wait(pids[1]), 0);
  for (const std::string& o : outputs) std::remove(o.c_str());
  std::string txt = *GetFile(kTxt);
  std::string want = Rows(1, 120000);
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
  EXPECT_TRUE(csv == Rows(1, 80000) || csv == Rows(40001, 120000)) << csv.size();
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

}  // namespace
