// What stands at the program's two names: links, pipes, devices and files
// that another user put there in a directory everyone may write (the
// system's temporary directory, a class share), link chains, and names
// near the length a file system takes.  The tests act as two unprivileged
// users and as root, so they need root (as CI runs); none depends on the
// machine's fs.protected_* settings.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "os/os.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/program.h"
#include "support/session.h"
#include "support/survival.h"
#include "support/texts.h"

namespace {

using namespace want;

constexpr unsigned kA = 1001;  // the user whose session it is
constexpr unsigned kB = 1002;  // another user of the shared directory

const std::string kRows = R("1", "A") + R("2", "A");
const std::string kList = MakeList({"7 N"});

void Own(const std::string& path, unsigned uid, unsigned mode) {
  ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string Cwd() { return std::filesystem::current_path().string(); }

std::size_t OpenDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// `user`'s run of the program (root when 0) on `input`.
Ran RunAs(unsigned user, const std::string& input) {
  return RunProgram(input, user == 0 ? std::function<void()>() : AsUser(user, user));
}

// A link put at the name between following it and opening it is followed
// again, twice; a name that is a link at the third open too keeps changing
// and is refused: the append says it failed and the file stays as it was.
class NamesThatKeepChanging : public InTempDir {};

TEST_F(NamesThatKeepChanging, AreFollowedAgainTwiceAndThenRefused) {
  const std::string failed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
  for (int swaps : {1, 2, 3}) {
    PutFile(kTxt, kRows);
    std::string out;
    {
      InjectFaults faults;
      // Each rule fails the first open the ones before it let through.
      for (int n = 1; n <= swaps; ++n) faults.Fail("open students", 1, ELOOP);
      out = RunSession(kList + "8 2 0");
    }
    const bool refused = swaps == 3;
    EXPECT_EQ(out.find(kFileMenu + failed + kAsk) != std::string::npos, refused)
        << swaps << Utf8(out);
    EXPECT_EQ(GetFile(kTxt), refused ? kRows : kRows + R("7", "N")) << swaps;
  }
}

// The shared directory, world-writable with the sticky bit and root's, and
// beside it a directory of A's own and one of root's, for the files that
// links lead to.
class SharedDirectory : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    ASSERT_EQ(mkdir("a", 0755), 0);
    Own("a", kA, 0755);
    ASSERT_EQ(mkdir("b", 0755), 0);
    Own("b", kB, 0755);
    ASSERT_EQ(mkdir("root", 0755), 0);
    EnterSharedDirectory();
  }
};

// B's links at both names, to files of the victim's (A's private files, and
// root's), are not followed: each command says so, naming the link, and
// nothing is read, written or removed through them, not even the leftovers
// of a killed export beside the file they name.
TEST_F(SharedDirectory, AnotherUsersLinksAreNeverFollowed) {
  for (unsigned victim : {kA, 0u}) {
    const std::string home = victim == 0 ? "../root/" : "../a/";
    PutFile(home + "p", "private p\n");
    PutFile(home + "q", kRows);
    PutFile(home + "passwd.tmp.0123456789abcdef", "root's\n");
    PutFile(home + "p.tmp.0123456789abcdef", "root's\n");
    for (const char* name : {"p", "q", "passwd.tmp.0123456789abcdef", "p.tmp.0123456789abcdef"}) {
      Own(home + name, victim, 0600);
    }
    DoAs(kB, kB, [&] {
      symlink((home + "p").c_str(), kCsv);
      symlink((home + "q").c_str(), kTxt);
    });
    Ran ran = RunAs(victim, kList + "8 1 8 2 8 3 1 4 2 0");
    EXPECT_NE(ran.out.find(kFileMenu + refused::Link(kCsv) + refused::kNotExported + kAsk +
                           kFileMenu + refused::Link(kTxt) + refused::kNotAppended + kAsk +
                           kFileMenu + refused::Link(kTxt) + refused::kNotCleared + kAsk +
                           kBuildMenu + Gbk("找不到文件\n") + kAsk + kNoListYet),
              std::string::npos)
        << victim << Utf8(ran.out);
    EXPECT_EQ(GetFile(home + "p"), "private p\n") << victim;
    EXPECT_EQ(GetFile(home + "q"), kRows) << victim;
    EXPECT_EQ(GetFile(home + "passwd.tmp.0123456789abcdef"), "root's\n") << victim;
    EXPECT_EQ(GetFile(home + "p.tmp.0123456789abcdef"), "root's\n") << victim;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << victim;
    std::filesystem::remove(kCsv);
    std::filesystem::remove(kTxt);
  }
}

// The links the rules allow are followed: the user's own, the directory
// owner's; and in a chain each link is judged in its own directory, so that
// the user's own link to another user's link in the shared directory stops
// there, naming that link.
TEST_F(SharedDirectory, ALinkIsFollowedOnlyWhenItsOwnerMayBeTrustedThere) {
  PutFile("../a/q", kRows);
  Own("../a/q", kA, 0644);
  struct Case {
    const char* what;
    unsigned owner;  // of the link at the students name
    bool followed;
  } const cases[] = {
      {"the user's own link", kA, true},
      {"the directory owner's link", 0, true},
      {"another user's link", kB, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(symlink("../a/q", kTxt), 0);
    ASSERT_EQ(lchown(kTxt, c.owner, c.owner), 0);
    Ran ran = RunAs(kA, "1 4 2 0");
    EXPECT_EQ(LastPrint(ran.out), c.followed ? kRows : "(no list)") << c.what << Utf8(ran.out);
    std::filesystem::remove(kTxt);
  }
  // A's link in A's own directory, to B's link in the shared one.
  DoAs(kB, kB, [] { symlink("../a/q", "b-link"); });
  ASSERT_EQ(symlink("../shared/b-link", "../a/students"), 0);
  ASSERT_EQ(lchown("../a/students", kA, kA), 0);
  ASSERT_EQ(symlink("../a/students", kTxt), 0);
  ASSERT_EQ(lchown(kTxt, kA, kA), 0);
  Ran ran = RunAs(kA, kList + "8 2 0");
  EXPECT_NE(ran.out.find(refused::Link("../a/../shared/b-link") + refused::kNotAppended),
            std::string::npos)
      << Utf8(ran.out);
  EXPECT_EQ(GetFile("../a/q"), kRows);
}

// Another user's file at either name: the export (empty and writable by all,
// made to receive the rows) is not replaced by one that takes its mode, and
// the students file is not appended to or emptied; it may still be loaded.
// The same for root, for whom it is not the directory owner's either.
TEST_F(SharedDirectory, AnotherUsersFileAtANameIsReadButNeverWritten) {
  for (unsigned victim : {kA, 0u}) {
    DoAs(kB, kB, [] {
      PutFile(kCsv, "");
      chmod(kCsv, 0666);
      PutFile(kTxt, kRows);
      chmod(kTxt, 0666);
    });
    Ran ran = RunAs(victim, kList + "8 1 8 2 8 3 1 4 2 0");
    EXPECT_NE(ran.out.find(kFileMenu + refused::OthersFile(kCsv) + refused::kNotExported + kAsk +
                           kFileMenu + refused::OthersFile(kTxt) + refused::kNotAppended + kAsk +
                           kFileMenu + refused::OthersFile(kTxt) + refused::kNotCleared + kAsk),
              std::string::npos)
        << victim << Utf8(ran.out);
    EXPECT_EQ(LastPrint(ran.out), kRows) << victim;
    EXPECT_EQ(GetFile(kCsv), "") << victim;
    EXPECT_EQ(GetFile(kTxt), kRows) << victim;
    EXPECT_EQ(Lstat(kCsv).st_uid, kB) << victim;
    EXPECT_EQ(Lstat(kCsv).st_mode & 07777, 0666u) << victim;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << victim;
    std::filesystem::remove(kCsv);
    std::filesystem::remove(kTxt);
  }
}

// A pipe at a name, put there directly or through a link, receives nothing
// and stops nothing: even with a reader that never reads, and rows enough
// to fill the pipe, the program refuses at once, and ends as any session
// ends.  A pipe of the user's own is refused as well: only regular files are
// read or written.
TEST_F(SharedDirectory, APipeAtANameReceivesNothingAndStopsNothing) {
  struct Case {
    const char* what;
    unsigned fifo_owner;
    bool through_link;
  } const cases[] = {
      {"B's pipe at the names", kB, false},
      {"B's link to B's pipe", kB, true},
      {"the user's own pipe", kA, false},
  };
  std::string many;
  for (int i = 1; i <= 5000; ++i) many += std::to_string(i) + " N 1 20 80\n";
  const std::string input = "1 2 " + many + "0 8 1 8 2 1 4 0";
  for (const Case& c : cases) {
    const std::string fifo = c.through_link ? "../b/pipe" : kCsv;
    DoAs(c.fifo_owner, c.fifo_owner, [&] {
      mkfifo(fifo.c_str(), 0666);
      if (c.through_link) {
        symlink(fifo.c_str(), kCsv);
        symlink(fifo.c_str(), kTxt);
      } else {
        link(kCsv, kTxt);
      }
    });
    // A reader that never reads: a write into the pipe would wait for ever.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << c.what;
    PutFile("../input", input);
    const pid_t pid = StartProgram("../input", -1, AsUser(kA, kA));
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 1000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++waited) {
      usleep(10000);
    }
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid) << c.what << ": still running after ten seconds";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " " << status;
    char buf[16];
    EXPECT_LE(read(reader, buf, sizeof buf), 0) << c.what << ": the pipe received rows";
    close(reader);
    std::filesystem::remove(kCsv);
    std::filesystem::remove(kTxt);
    std::filesystem::remove(fifo);
  }
  // What the user is told, for the pipe at the names.
  DoAs(kB, kB, [] { mkfifo(kCsv, 0666); });
  Ran ran = RunAs(kA, kList + "8 1 0");
  EXPECT_NE(ran.out.find(refused::NotRegular(kCsv) + refused::kNotExported), std::string::npos)
      << Utf8(ran.out);
}

// Another user's file with a journal beside it, which the start and a load
// would complete: refused for writing, it is read instead, and nothing of
// the refused opening stays open, however often it is met.
TEST_F(SharedDirectory, AFileRefusedForWritingIsLeftClosed) {
  DoAs(kB, kB, [] {
    PutFile(kTxt, kRows);
    PutFile(kJournal, "not a journal\n");
  });
  const std::size_t before = OpenDescriptors();
  const std::string out = RunSession("1 4 1 4 1 4 2 0");
  EXPECT_EQ(LastPrint(out), kRows) << Utf8(out);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(GetFile(kJournal), "not a journal\n");
}

// A file at `<students file>-journal` that is not recognisably the
// program's own journal is never removed: another program's file beside a
// linked students file (SQLite names its journal so), or lines of text.
TEST_F(SharedDirectory, OnlyTheProgramsOwnJournalIsEverRemoved) {
  ASSERT_EQ(chdir("../a"), 0);
  PutFile("class", kRows);
  PutFile("class-journal", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
  ASSERT_EQ(symlink("class", kTxt), 0);
  for (const char* path : {"class", "class-journal", kTxt}) Own(path, kA, 0644);
  Ran ran = RunAs(kA, "1 4 2 0");
  EXPECT_EQ(LastPrint(ran.out), kRows);
  EXPECT_NE(ran.out.find(Gbk("class-journal不是可信的追加日志，未予采用，已原样保留")),
            std::string::npos)
      << Utf8(ran.out);
  EXPECT_EQ(GetFile("class-journal"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
  // Root, whose database B's link names: nothing of root's is touched.
  ASSERT_EQ(chdir("../shared"), 0);
  const std::string sqlite_journal = std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + "pages";
  PutFile("../root/app.db", "database");
  PutFile("../root/app.db-journal", sqlite_journal);
  DoAs(kB, kB, [] { symlink("../root/app.db", kTxt); });
  RunAs(0, "0");
  EXPECT_EQ(GetFile("../root/app.db-journal"), sqlite_journal);
  EXPECT_EQ(GetFile("../root/app.db"), "database");
}

// Names near the limit file systems take (255 bytes): a students file whose
// name leaves no room for "-journal", and an export whose name leaves none
// for a temporary suffix, are loaded, appended to, emptied and replaced like
// any other, and an append killed after its journal was committed is
// completed by the next start.
TEST_F(SharedDirectory, LongNamesHaveCompanionsOfTheirOwn) {
  ASSERT_EQ(chdir("../a"), 0);
  for (std::size_t length :
       {std::size_t{240}, std::size_t{247}, std::size_t{248}, std::size_t{255}}) {
    const std::string students(length, 's');
    const std::string exported(length, 'e');
    PutFile(students, kRows);
    ASSERT_EQ(symlink(students.c_str(), kTxt), 0);
    ASSERT_EQ(symlink(exported.c_str(), kCsv), 0);
    std::string out = RunSession("1 4 " + kList + "8 2 8 1 0");
    EXPECT_EQ(out.find(Gbk("无法")), std::string::npos) << length << Utf8(out);
    EXPECT_EQ(GetFile(students), kRows + R("7", "N")) << length;
    EXPECT_EQ(GetFile(exported), R("7", "N")) << length;
    // Killed between its journal and the file: the journal has a name.
    PutFile(students, kRows);
    {
      InjectFaults stop;
      stop.Fail("write students");
      stop.Fail("remove journal");
      RunSession(kList + "8 2 0");
    }
    EXPECT_EQ(GetFile(students), kRows) << length;
    EXPECT_EQ(ListDir().size(), std::string(kCsv).size() + 1 + std::string(kTxt).size() + 1 +
                                    2 * (length + 1) + (length + 8 > 255 ? 255 : length + 8) + 1)
        << length << ": the journal stays beside the file " << ListDir();
    out = RunSession("8 3 1 4 2 0");
    EXPECT_EQ(out.find(Gbk("无法")), std::string::npos) << length << Utf8(out);
    EXPECT_EQ(LastPrint(out), "(no list)") << length;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " " + exported + " " + students + " ")
        << length;
    for (const std::string& name : {students, exported, std::string(kTxt), std::string(kCsv)}) {
      std::filesystem::remove(name);
    }
  }
}

// A students file at a path as long as the system takes its companions'
// (journal, lock) names beside: with the name cut and hashed, they just fit,
// and the append works as anywhere; one byte more and the journal has no
// name, so nothing is appended, and the file stays as it was.
TEST_F(SharedDirectory, CompanionsOfTheLongestPathsFitOrTheAppendIsRefused) {
  ASSERT_EQ(chdir("../a"), 0);
  const std::string name(248, 's');
  for (std::size_t dir : {std::size_t{3840}, std::size_t{3841}}) {
    // "./" over and over, one slash doubled for an odd length: the link's
    // target is the path, its companions' paths 256 bytes longer than `dir`.
    std::string path;
    while (path.size() + 2 <= dir) path += "./";
    if (path.size() < dir) path += "/";
    path += name;
    PutFile(name, kRows);
    ASSERT_EQ(symlink(path.c_str(), kTxt), 0);
    const std::string out = RunSession(kList + "8 2 0");
    const bool fits = dir + 256 <= 4096;
    EXPECT_EQ(out.find(Gbk("无法")) == std::string::npos, fits) << dir << Utf8(out);
    EXPECT_EQ(GetFile(name), fits ? kRows + R("7", "N") : kRows) << dir;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " " + name + " ") << dir;
    std::filesystem::remove(kTxt);
    std::filesystem::remove(name);
  }
}

// The students name turned from a link to a file far down a long path into
// a link to a file whose name is cut for its journal's, just as the start
// looks for a journal: the journal then completed is the one beside the
// file the name leads to now.
TEST_F(SharedDirectory, AJournalIsLookedForBesideTheFileTheNameNowLeadsTo) {
  ASSERT_EQ(chdir("../a"), 0);
  const std::string cut(255, 's');
  PutFile(cut, kRows);
  ASSERT_EQ(symlink(cut.c_str(), kTxt), 0);
  {
    InjectFaults stop;
    stop.Fail("write students");
    stop.Fail("remove journal");
    RunSession(kList + "8 2 0");
  }
  ASSERT_EQ(GetFile(cut), kRows);
  ASSERT_EQ(ListDir().size(), std::string(kTxt).size() + 1 + 2 * 256) << "a journal beside it";
  // Its journal's path, not cut, is longer than the other file's journal's.
  std::string far;
  while (far.size() < 300) far += "./";
  far += "t";
  PutFile("t", R("9", "T"));
  PutFile("t-journal", "not a journal\n");
  ASSERT_EQ(symlink(cut.c_str(), "swap"), 0);
  std::filesystem::remove(kTxt);
  ASSERT_EQ(symlink(far.c_str(), kTxt), 0);
  os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
    static bool swapped = false;
    if (call == os::Call::kStat && role == os::Role::kJournal && !swapped) {
      swapped = true;
      rename("swap", kTxt);
    }
    return 0;
  });
  RunSession("0");
  os::SetFaultHook(nullptr);
  EXPECT_EQ(GetFile(cut), kRows + R("7", "N"));
  EXPECT_EQ(GetFile("t"), R("9", "T"));
  EXPECT_EQ(GetFile("t-journal"), "not a journal\n");
  EXPECT_EQ(ListDir(), std::string(kTxt) + " " + cut + " t t-journal ");
}

// The file a link leads to is swapped for a link to another file just as the
// program opens it, and the program is killed in the middle of the append:
// the rows and the journal belong to the same file, which the next start
// completes.
TEST_F(SharedDirectory, ALinkSwappedAtTheOpenStillGivesTheJournalItsFile) {
  ASSERT_EQ(chdir("../a"), 0);
  PutFile("x", kRows);
  PutFile("y", R("9", "Y"));
  ASSERT_EQ(symlink("x", kTxt), 0);
  ASSERT_EQ(symlink("y", "x-swap"), 0);
  std::string many;
  for (int i = 100; i < 3100; ++i) many += std::to_string(i) + " N 1 20 80\n";
  const pid_t pid = fork();
  if (pid == 0) {
    os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
      static int opens = 0;
      static int writes = 0;
      if (call == os::Call::kOpen && role == os::Role::kStudents && opens++ == 0) {
        rename("x-swap", "x");
      }
      if (call == os::Call::kWrite && role == os::Role::kStudents && ++writes == 2) {
        raise(SIGKILL);
      }
      return 0;
    });
    RunSession("1 2 " + many + "0 8 2 0");
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the append was to be killed";
  const std::string torn = *GetFile("y");
  RunSession("0");
  EXPECT_EQ(ListDir(), std::string(kTxt) + " x y ") << "no journal left for either file";
  const std::string complete = *GetFile("y");
  EXPECT_GT(complete.size(), torn.size());
  EXPECT_EQ(complete.back(), '\n');
  EXPECT_EQ(complete.substr(0, R("9", "Y").size()), R("9", "Y"));
  EXPECT_EQ(CountOf(complete, R("3099", "N")), 1u);
}

// A students file replaced by another program (an editor saving by renaming
// a new file over it) while the program waited for its lock: the rows go to
// the file that now has the name, not to the one replaced, which nobody
// would see again.
TEST_F(SharedDirectory, AFileReplacedWhileTheLockWasAwaitedIsOpenedAgain) {
  ASSERT_EQ(chdir("../a"), 0);
  PutFile(kTxt, kRows);
  PutFile("saved-by-editor", R("5", "E"));
  os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
    static int locks = 0;
    if (call == os::Call::kLock && role == os::Role::kStudents && locks++ == 0) {
      rename("saved-by-editor", kTxt);
    }
    return 0;
  });
  RunSession(kList + "8 2 0");
  os::SetFaultHook(nullptr);
  EXPECT_EQ(GetFile(kTxt), R("5", "E") + R("7", "N"));
  EXPECT_EQ(ListDir(), std::string(kTxt) + " ");
}

// A kill between naming the export's file made without a name and renaming
// it over the old export leaves that complete file under a temporary name:
// the next export removes it.
TEST_F(SharedDirectory, AKillBetweenTheLinkAndTheRenameLeavesOneFileTheNextExportRemoves) {
  ASSERT_EQ(chdir("../a"), 0);
  PutFile(kCsv, "old\n");
  const pid_t pid = fork();
  if (pid == 0) {
    os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
      if (call == os::Call::kReplace && role == os::Role::kExportTemp) raise(SIGKILL);
      return 0;
    });
    RunSession(kList + "8 1 0");
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(GetFile(kCsv), "old\n");
  const std::string left = ListDir();
  EXPECT_TRUE(ExportAndAtMostALeftover(left)) << left;
  EXPECT_NE(left.find(".tmp."), std::string::npos) << "a complete file under its temporary name";
  std::string out = RunSession(MakeList({"8 M"}) + "8 1 0");
  EXPECT_EQ(GetFile(kCsv), R("8", "M"));
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
  // The lock file the kill left, removed with one line at the start.
  EXPECT_EQ(out.find(Gbk(std::string(kCsv) + "-lock是已结束的会话")), 0u) << Utf8(out);
}

// Chains of links: up to 40 are followed, as the system follows them; at 41
// and for a chain that comes back on itself, however long, the load finds no
// file and a status line says why, and an append says so on standard output.  A file
// the user may not read is named so too.
TEST_F(SharedDirectory, LongChainsLoopsAndUnreadableFilesAreNamed) {
  ASSERT_EQ(chdir("../a"), 0);
  PutFile("file", kRows);
  auto chain = [](int links) {
    // The students name is the first link, "c2" the second, ..., the last
    // names the file.
    for (int i = links; i >= 1; --i) {
      const std::string from = i == 1 ? std::string(kTxt) : "c" + std::to_string(i);
      const std::string to = i == links ? "file" : "c" + std::to_string(i + 1);
      std::filesystem::remove(from);
      EXPECT_EQ(symlink(to.c_str(), from.c_str()), 0);
    }
  };
  const std::string full = Cwd() + "/" + kTxt;
  for (int links : {39, 40}) {
    chain(links);
    AtTerminal got = RunSessionAtTerminal("1 4 2 0");
    EXPECT_EQ(LastPrint(got.out), kRows) << links;
  }
  chain(41);
  AtTerminal got = RunSessionAtTerminal("1 4 2 " + kList + "8 2 0");
  EXPECT_NE(got.out.find(kBuildMenu + Gbk("找不到文件\n") + kAsk), std::string::npos)
      << Utf8(got.out);
  EXPECT_NE(got.status.find(refused::TooManyLinks(full) + refused::kListEmpty), std::string::npos)
      << Utf8(got.status);
  EXPECT_NE(got.out.find(refused::TooManyLinks(kTxt) + refused::kNotAppended), std::string::npos)
      << Utf8(got.out);
  EXPECT_EQ(GetFile("file"), kRows);
  std::filesystem::remove(kTxt);
  ASSERT_EQ(symlink("loop-b", kTxt), 0);
  ASSERT_EQ(symlink("loop-c", "loop-b"), 0);
  ASSERT_EQ(symlink("loop-b", "loop-c"), 0);
  got = RunSessionAtTerminal("1 4 0");
  EXPECT_NE(got.out.find(kBuildMenu + Gbk("找不到文件\n") + kAsk), std::string::npos);
  EXPECT_EQ(got.status, refused::LinkLoop(full) + refused::kListEmpty);
  // A loop as long as the longest chain followed, back to the students name
  // itself: still a loop, not a chain too long.
  for (int i = 1; i <= 40; ++i) {
    const std::string from = i == 1 ? std::string(kTxt) : "c" + std::to_string(i);
    const std::string to = i == 40 ? std::string(kTxt) : "c" + std::to_string(i + 1);
    std::filesystem::remove(from);
    ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0);
  }
  got = RunSessionAtTerminal("1 4 0");
  EXPECT_EQ(got.status, refused::LinkLoop(full) + refused::kListEmpty) << Utf8(got.status);
  // A link whose target, put beside it, makes a path longer than any the
  // system takes: the file cannot be read, which is no loop.
  std::filesystem::remove(kTxt);
  ASSERT_EQ(mkdir("d", 0755), 0);
  std::string target;
  // The longest target a link is read with (4094 bytes), which only its
  // directory's name makes too long.
  while (target.size() + 2 <= 4092) target += "./";
  target += "ff";
  ASSERT_EQ(symlink(target.c_str(), "d/l"), 0);
  ASSERT_EQ(symlink("d/l", kTxt), 0);
  got = RunSessionAtTerminal("1 4 0");
  EXPECT_EQ(got.status, status::NotRead(Cwd() + "/d/l")) << Utf8(got.status);
  std::filesystem::remove(kTxt);
  PutFile(kTxt, kRows);
  Own(kTxt, kA, 0200);
  std::string status = InChild(AsUser(kA, kA), [] { return RunSessionAtTerminal("1 4 0").status; });
  EXPECT_EQ(status, refused::Denied(full) + refused::kListEmpty);
}

}  // namespace
