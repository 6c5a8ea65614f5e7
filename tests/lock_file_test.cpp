// The lock file that holds between computers (a network share, where flock
// excludes only within one mount): a second session waits while its holder
// lives, and a lock its holder left behind (a process of this computer that
// is gone, or a lock older than any command takes) is removed with one line.
// Each test plants the lock another session would hold, with a process of
// the test's as its holder.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "os/os.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"
#include "support/turns.h"

namespace {

using namespace want;

constexpr char kLock[] = "Student_information.txt-lock";
const std::string kBusy = Gbk("Student_information.txt正被另一个会话使用，等待其完成…\n");

std::string Host() {
  char name[256];
  gethostname(name, sizeof name);
  return name;
}

std::string StaleLine(const std::string& host, const std::string& pid) {
  return Gbk(std::string(kLock) + "是已结束的会话（主机" + host + "，进程" + pid +
             "）留下的锁文件，已删除\n");
}

// A process that ends at once: its number names nobody any more.
pid_t GonePid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Sets the lock file's time of writing `seconds` back.
void Age(const char* path, int seconds) {
  const timespec then{time(nullptr) - seconds, 0};
  const timespec times[2] = {then, then};
  ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

class LockFiles : public InTempDir {};

// Locks whose holders are gone are removed, each with its line, and the
// command goes on: a process of this computer that no longer runs, another
// computer's lock older than ten minutes, and a lock that names no holder
// for a second (a holder names itself at once).
TEST_F(LockFiles, ALockWhoseHolderIsGoneIsRemovedWithALine) {
  const std::string gone = std::to_string(GonePid());
  struct Case {
    const char* what;
    std::string content;
    int age;
    std::string line;
  } const cases[] = {
      {"a process of this computer that has ended", Host() + " " + gone + "\n", 0,
       StaleLine(Host(), gone)},
      {"another computer's, eleven minutes old", "far-away 4242\n", 11 * 60,
       StaleLine("far-away", "4242")},
      {"one that names no holder", "", 0, StaleLine("?", "?")},
      {"one without a blank after the host", "far-away\n", 0, StaleLine("?", "?")},
      {"one whose host is longer than a host's name", std::string(280, 'h') + " 4242\n", 11 * 60,
       StaleLine("?", "?")},
      {"the largest number, which no process of this computer has", Host() + " 4294967295\n", 0,
       StaleLine(Host(), "4294967295")},
      {"a number of 33 bits", Host() + " 4294967296\n", 0, StaleLine("?", "?")},
      {"no number after the blank", Host() + " \n", 0, StaleLine("?", "?")},
      {"a number longer than any, in leading zeros", "far-away " + std::string(200, '0') + "42\n",
       11 * 60, StaleLine("?", "?")},
      {"a number of 65 bits, one when cut to 64", Host() + " 18446744073709551617\n", 0,
       StaleLine("?", "?")},
      {"a number of fifteen digits, the most, in leading zeros", "far-away 000000000004242\n",
       11 * 60, StaleLine("far-away", "000000000004242")},
      {"a number of sixteen digits, in leading zeros", "far-away 0000000000004242\n", 11 * 60,
       StaleLine("?", "?")},
  };
  for (const Case& c : cases) {
    // Found at the start, and found by a command (another session was
    // killed meanwhile).
    for (bool at_start : {true, false}) {
      PutFile(kTxt, R("1", "A"));
      auto plant = [&] {
        PutFile(kLock, c.content);
        if (c.age > 0) Age(kLock, c.age);
      };
      if (at_start) plant();
      Turns session;
      session.turns = {{nullptr, MakeList({"2 B"})},
                       {at_start ? std::function<void()>() : plant, "8 2 0"}};
      session.Run();
      const std::size_t line = session.screen.find(c.line);
      EXPECT_EQ(line, at_start ? 0 : session.screen.find(kFileMenu) + kFileMenu.size())
          << c.what << Utf8(session.screen);
      EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B")) << c.what;
      EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << c.what;
    }
  }
}

// A lock that cannot be read (no permission: EACCES at every open; or a
// read that fails, EIO) names no holder: the start removes it with its
// line, as one that names none.
TEST_F(LockFiles, ALockThatCannotBeReadIsRemovedAsOneThatNamesNoHolder) {
  static os::Call failing;
  for (os::Call call : {os::Call::kOpen, os::Call::kRead}) {
    failing = call;
    PutFile(kTxt, R("1", "A"));
    PutFile(kLock, "far-away 4242\n");
    os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
      if (call != failing || role != os::Role::kLockFile) return 0;
      return call == os::Call::kOpen ? EACCES : EIO;
    });
    const std::string out = RunSession("0");
    os::SetFaultHook(nullptr);
    EXPECT_EQ(out.find(StaleLine("?", "?")), 0u) << static_cast<int>(call) << Utf8(out);
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << static_cast<int>(call);
  }
}

// A lock file that cannot be written is removed, and the command goes on
// with flock alone; the ending signals it held meanwhile take effect again
// once it is gone, for the rest of the session.
TEST_F(LockFiles, ALockThatCannotBeWrittenLeavesTheSignalsFree) {
  PutFile(kTxt, R("1", "A"));
  const std::string after = InChild([] {},
                                    [] {
                                      InjectFaults faults;
                                      faults.Fail("write lock-file");
                                      RunSession(MakeList({"2 B"}) + "8 2 0");
                                      sigset_t now;
                                      sigprocmask(SIG_BLOCK, nullptr, &now);
                                      std::string held;
                                      for (int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
                                        if (sigismember(&now, s)) held += std::to_string(s) + " ";
                                      }
                                      return "held: " + held;
                                    });
  EXPECT_EQ(after, "held: ");
  EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B"));
  EXPECT_EQ(ListDir(), std::string(kTxt) + " ");
}

// The lock file a command holds says "host pid" of this computer as the
// system names it, one letter or many; a computer with no name, or one
// with a blank in it (which would end the host early), is "?".  Anyone may
// read it, nobody but its maker write it, and nobody run it.
// Whether a child may have a computer name of its own: root in a container
// may not.
bool MayNameTheComputer() {
  const pid_t pid = fork();
  if (pid == 0) _exit(unshare(CLONE_NEWUTS) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(LockFiles, TheLockNamesThisComputerAndProcess) {
  if (!MayNameTheComputer()) GTEST_SKIP() << "needs the right to name the computer";
  struct {
    std::string computer;
    std::string host;
  } const cases[] = {{"h", "h"}, {"pc12", "pc12"}, {"", "?"}, {"two words", "?"}};
  for (const auto& c : cases) {
    PutFile(kTxt, R("1", "A"));
    const std::string seen = InChild(
        [&] {
          if (unshare(CLONE_NEWUTS) != 0 ||
              sethostname(c.computer.data(), c.computer.size()) != 0) {
            _exit(4);
          }
          umask(022);
        },
        [] {
          // The lock file as it is while the append writes its journal.
          static std::string lock;
          lock.clear();
          os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
            struct stat st;
            if (call == os::Call::kWrite && role == os::Role::kJournal && lock.empty() &&
                stat(kLock, &st) == 0) {
              char mode[8];
              std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
              lock = std::string(mode) + " " + GetFile(kLock).value_or("");
            }
            return 0;
          });
          RunSession(MakeList({"2 B"}) + "8 2 0");
          os::SetFaultHook(nullptr);
          return std::to_string(getpid()) + "|" + lock;
        });
    const std::string pid = seen.substr(0, seen.find('|'));
    EXPECT_EQ(seen, pid + "|644 " + c.host + " " + pid + "\n") << "computer '" << c.computer << "'";
    EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B")) << c.computer;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << c.computer;
  }
}

// A lock its holder removes between the session's look and its read (the
// holder was done just then) is no stale lock: no line says it was, and no
// line says the session waited; the command goes on with a lock of its own.
// At the start the look is the lock's existence; at a command, the lock
// that could not be made.
TEST_F(LockFiles, ALockGoneBeforeItIsReadIsNoStaleLock) {
  for (bool at_start : {true, false}) {
    PutFile(kTxt, R("1", "A"));
    if (at_start) PutFile(kLock, "far-away 4242\n");
    static int opens;
    static int remove_at;
    opens = 0;
    remove_at = at_start ? 1 : 2;
    os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
      if (call == os::Call::kOpen && role == os::Role::kLockFile && ++opens == remove_at) {
        std::remove(kLock);
      }
      return 0;
    });
    Turns session;
    session.turns = {
        {nullptr, MakeList({"2 B"})},
        {at_start ? std::function<void()>() : [] { PutFile(kLock, "far-away 4242\n"); }, "8 2 0"}};
    session.Run();
    os::SetFaultHook(nullptr);
    EXPECT_EQ(session.screen.find(Gbk("锁文件")), std::string::npos)
        << at_start << Utf8(session.screen);
    EXPECT_EQ(session.screen.find(kBusy), std::string::npos) << at_start << Utf8(session.screen);
    EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B")) << at_start;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << at_start;
  }
}

// A lock whose holder runs (here a process of the test's, on this computer;
// another computer's young lock alike) makes the session wait, saying so
// once, until the holder is done; meanwhile the file is not touched.
TEST_F(LockFiles, ALiveHolderIsWaitedFor) {
  // A holder whose number has a 9 in it, the last digit a number may hold.
  pid_t holder;
  for (;;) {
    holder = fork();
    if (holder == 0) {
      pause();
      _exit(0);
    }
    if (std::to_string(holder).find('9') != std::string::npos) break;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
  }
  for (const std::string& content :
       {Host() + " " + std::to_string(holder) + "\n", std::string("far-away 4242\n")}) {
    PutFile(kTxt, R("1", "A"));
    PutFile(kLock, content);
    std::thread done([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      EXPECT_EQ(GetFile(kTxt), R("1", "A")) << "written while another held the lock";
      std::remove(kLock);
    });
    std::string out = RunSession(MakeList({"2 B"}) + "8 2 0");
    done.join();
    EXPECT_EQ(CountOf(out, kBusy), 1u) << content << Utf8(out);
    EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B")) << content;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << content;
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

// A lock file given up (the students file was replaced while it was taken)
// is not the session's any more, even where a file with its identity comes
// to stand at its name (a file system may give a new file the number of one
// just removed): when the next one cannot be written, the command goes on
// with flock alone and, done, leaves what stands there.
TEST_F(LockFiles, ALockGivenUpIsNotRemovedAgain) {
  PutFile(kTxt, R("1", "A"));
  static int lock_writes;
  static bool put_back;
  lock_writes = 0;
  put_back = false;
  os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
    if (call == os::Call::kWrite && role == os::Role::kLockFile) {
      if (++lock_writes > 1) return EIO;
      // The first lock file keeps a second name, and an editor saves the
      // students file by renaming a new one over it.
      link(kLock, "kept");
      PutFile("new", R("1", "A"));
      rename("new", kTxt);
    }
    if (call == os::Call::kInfo && role == os::Role::kStudents && lock_writes == 2 && !put_back) {
      put_back = true;
      rename("kept", kLock);
    }
    return 0;
  });
  RunSession(MakeList({"2 B"}) + "8 2 0");
  os::SetFaultHook(nullptr);
  EXPECT_TRUE(put_back);
  EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B"));
  EXPECT_TRUE(GetFile(kLock).has_value());
  std::remove(kLock);
  EXPECT_EQ(ListDir(), std::string(kTxt) + " ");
}

// A session killed while it held the lock leaves it; the next start of the
// program removes it, with its line, before anything else.
TEST_F(LockFiles, AKilledSessionsLockGoesAtTheNextStart) {
  PutFile(kTxt, R("1", "A"));
  const pid_t pid = fork();
  if (pid == 0) {
    // Killed in the middle of the append, holding the lock.
    os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
      if (call == os::Call::kWrite && role == os::Role::kJournal) raise(SIGKILL);
      return 0;
    });
    RunSession(MakeList({"2 B"}) + "8 2 0");
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(GetFile(kLock).has_value());
  std::string out = RunSession("0");
  EXPECT_EQ(out.find(StaleLine(Host(), std::to_string(pid))), 0u) << Utf8(out);
  EXPECT_EQ(ListDir(), std::string(kTxt) + " ");
}

// The start clears the export's stale lock only where the export's name
// leads to a place for the export: beside a name the export refuses (a loop
// of links), the lock is left as it is, with no line.
TEST_F(LockFiles, AStaleExportLockBesideARefusedNameIsLeftAtTheStart) {
  const std::string lock = std::string(kCsv) + "-lock";
  const std::string content = Host() + " " + std::to_string(GonePid()) + "\n";
  ASSERT_EQ(symlink("loop", kCsv), 0);
  ASSERT_EQ(symlink(kCsv, "loop"), 0);
  PutFile(lock, content);
  const std::string out = RunSession("0");
  EXPECT_EQ(out.find(Gbk("锁文件")), std::string::npos) << Utf8(out);
  EXPECT_EQ(GetFile(lock), content);
}

// In a directory others may write, another user's lock is none of the
// user's sessions (nobody else writes the user's files there): it stops
// nothing and is left as it is.
// What is no file at the lock's name (a directory someone made there) names
// no holder and cannot be removed: the command goes on, locked by flock
// alone, and leaves it.
TEST_F(LockFiles, ADirectoryAtTheLocksNameLeavesTheCommandToFlockAlone) {
  PutFile(kTxt, R("1", "A"));
  ASSERT_EQ(mkdir(kLock, 0755), 0);
  RunSession(MakeList({"2 B"}) + "8 2 0");
  EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B"));
  struct stat st;
  ASSERT_EQ(stat(kLock, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  rmdir(kLock);
}

TEST_F(LockFiles, AnotherUsersLockInASharedDirectoryStopsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
  EnterSharedDirectory();
  PutFile(kTxt, R("1", "A"));
  ASSERT_EQ(chown(kTxt, 1001, 1001), 0);
  DoAs(1002, 1002, [] { PutFile(kLock, "far-away 4242\n"); });
  Ran ran = RunProgram(MakeList({"2 B"}) + "8 2 0", AsUser(1001, 1001));
  EXPECT_EQ(ran.out.find(kBusy), std::string::npos) << Utf8(ran.out);
  EXPECT_EQ(GetFile(kTxt), R("1", "A") + R("2", "B"));
  EXPECT_EQ(GetFile(kLock), "far-away 4242\n");
}

}  // namespace
