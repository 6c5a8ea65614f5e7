// The next start writes a left journal's rows into the students file, so a
// journal is applied or removed only when the user, the file's owner or the
// group that may write the file could have made it: in a shared directory
// anyone may leave a file at its name.  Acting as other users needs root.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

constexpr unsigned kA = 1001;      // the user whose files these are
constexpr unsigned kB = 1002;      // another user of the directory
constexpr unsigned kClass = 2000;  // a group both may belong to

const std::string kOldStudents = "     1         X        1       20    80.00\n";
const std::string kRows = R("1", "A") + R("2", "A");
const std::string kList = MakeList({"7 N"});

std::string TypedList(int records) {
  std::string in = "1 2\n";
  for (int i = 1; i <= records; ++i) in += std::to_string(i) + " N 1 20 80\n";
  return in + "0\n";
}

void Own(const std::string& path, unsigned uid, unsigned gid, unsigned mode) {
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// `user`'s run of the program (root when 0) on `input`.
Ran RunAs(unsigned user, const std::string& input) {
  return RunProgram(input, user == 0 ? std::function<void()>() : AsUser(user, user));
}

class JournalTrust : public InTempDir {};

// Found at the journal's name, anything the program cannot be sure the user
// or the file's owner wrote for this file is left as it is, and appends and
// clears refuse; a journal as writable as its file is completed.
TEST_F(JournalTrust, OnlyAJournalOfTheUsersOwnIsHonoured) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(4));
  const std::string complete = kOldStudents + R("2", "N") + R("3", "N") + R("4", "N");
  struct Case {
    const char* what;
    void (*make)(const std::string& journal);
    bool honoured;
  } const cases[] = {
      {"a symbolic link to a whole journal",
       [](const std::string& j) {
         PutFile("elsewhere", j);
         symlink("elsewhere", kJournal);
       },
       false},
      {"a whole journal with a second hard link",
       [](const std::string& j) {
         PutFile("elsewhere", j);
         link("elsewhere", kJournal);
       },
       false},
      {"a whole journal others may write while the file is not",
       [](const std::string& j) {
         PutFile(kJournal, j);
         chmod(kJournal, 0646);
       },
       false},
      {"a whole journal its group may write while the file is not",
       [](const std::string& j) {
         PutFile(kJournal, j);
         chmod(kJournal, 0664);
       },
       false},
      {"a directory", [](const std::string&) { mkdir(kJournal, 0755); }, false},
      {"a named pipe", [](const std::string&) { mkfifo(kJournal, 0644); }, false},
      {"a whole journal of the file's own bits",
       [](const std::string& j) {
         PutFile(kJournal, j);
         chmod(kJournal, 0644);
       },
       true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(kJournal);
    std::filesystem::remove("elsewhere");
    PutFile(kTxt, kOldStudents);
    chmod(kTxt, 0644);
    c.make(journal);
    // The start creates no students file for it.
    std::remove(kTxt);
    RunSession("0");
    EXPECT_EQ(GetFile(kTxt), std::nullopt) << c.what;
    PutFile(kTxt, kOldStudents);
    chmod(kTxt, 0644);
    std::string out = RunSession(MakeList({"9 A"}) + "8 2 8 3 0");
    if (c.honoured) {
      EXPECT_EQ(GetFile(kJournal), std::nullopt) << c.what;
      EXPECT_EQ(GetFile(kTxt), "") << c.what << ": completed, then appended and cleared";
      continue;
    }
    EXPECT_EQ(out.find(kUntrustedIgnored), 0u) << c.what << Utf8(out);
    EXPECT_NE(out.find(kFileMenu + kUntrustedNotAppended + kAsk + kFileMenu + kUntrustedNotCleared +
                       kAsk),
              std::string::npos)
        << c.what << Utf8(out);
    EXPECT_EQ(GetFile(kTxt), kOldStudents) << c.what;
    struct stat st;
    EXPECT_EQ(lstat(kJournal, &st), 0) << c.what << ": left where it was";
  }
}

// A's files in a directory everyone may write, with the sticky bit.
class OtherUsersJournals : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    EnterSharedDirectory();
  }
};

// B cannot write A's file, but can make a journal whose header is valid (it
// is computed from two lengths).  Neither A nor root applies it, and it is
// left where B put it.  Root, for whom A's file in the shared directory is
// another user's, does not even write it.
TEST_F(OtherUsersJournals, AJournalPlantedByAnotherUserIsNeverHonoured) {
  const std::string planted = CommittedJournal(kRows, MakeList({"666 Planted"}));
  PutFile(kTxt, kRows);
  Own(kTxt, kA, kA, 0644);
  DoAs(kB, kB, [&] { PutFile(kJournal, planted); });
  for (bool as_root : {false, true}) {
    Ran ran = RunProgram(MakeList({"3 A"}) + "8 2 8 3 1 4 2 0",
                         as_root ? std::function<void()>() : AsUser(kA, kA));
    EXPECT_EQ(ran.out.find(kUntrustedIgnored), 0u) << Utf8(ran.out);
    const std::string refused_writes =
        as_root
            ? kFileMenu + refused::OthersFile(kTxt) + refused::kNotAppended + kAsk + kFileMenu +
                  refused::OthersFile(kTxt) + refused::kNotCleared + kAsk
            : kFileMenu + kUntrustedNotAppended + kAsk + kFileMenu + kUntrustedNotCleared + kAsk;
    EXPECT_NE(ran.out.find(refused_writes + kBuildMenu + kUntrustedIgnored), std::string::npos)
        << Utf8(ran.out);
    EXPECT_BYTES(kRows, LastPrint(ran.out));
    EXPECT_EQ(GetFile(kTxt), kRows);
    EXPECT_TRUE(GetFile(kJournal) == planted);
    EXPECT_EQ(Lstat(kJournal).st_uid, kB);
  }
}

// A's append was killed after its journal was committed; root's next start
// completes it: the journal of the file's owner is as good as root's own.
// In a directory without the sticky bit, where root writes A's files.
TEST_F(OtherUsersJournals, RootCompletesTheJournalOfTheFilesOwner) {
  ASSERT_EQ(chmod(".", 0777), 0);
  const std::string journal = CommittedJournal(kRows, MakeList({"3 A"}));
  PutFile(kTxt, kRows);
  Own(kTxt, kA, kA, 0644);
  DoAs(kA, kA, [&] {
    PutFile(kJournal, journal);
    chmod(kJournal, 0644);
  });
  Ran ran = RunProgram("1 4 2 0");
  EXPECT_EQ(ran.out.find(kUntrustedIgnored), std::string::npos) << Utf8(ran.out);
  EXPECT_EQ(GetFile(kTxt), kRows + R("3", "A"));
  EXPECT_BYTES(kRows + R("3", "A"), LastPrint(ran.out));
  EXPECT_EQ(GetFile(kJournal), std::nullopt);
  struct stat st = Lstat(kTxt);
  EXPECT_EQ(st.st_uid, kA);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A journal its group may write is A's only when that group may write the
// file too: the members of another group are not the file's writers.
// When anyone may write the file, the group does not matter.
TEST_F(OtherUsersJournals, AGroupWritableJournalIsHonouredOnlyInTheFilesWritingGroup) {
  constexpr unsigned kOther = 2001;  // a group of B's, not the file's
  struct Case {
    const char* what;
    unsigned file_mode;
    unsigned journal_gid;
    bool honoured;
  } const cases[] = {
      {"the file's group, which may write the file", 0664, kClass, true},
      {"another group, while the file's group may write it", 0664, kOther, false},
      {"another group, while anyone may write the file", 0666, kOther, true},
  };
  const std::string journal = CommittedJournal(kRows, MakeList({"3 A"}));
  for (const Case& c : cases) {
    PutFile(kTxt, kRows);
    Own(kTxt, kA, kClass, c.file_mode);
    PutFile(kJournal, journal);
    Own(kJournal, kA, c.journal_gid, 0664);
    Ran ran = RunProgram("1 4 2 0", AsUser(kA, kA));
    if (c.honoured) {
      EXPECT_EQ(GetFile(kTxt), kRows + R("3", "A")) << c.what;
      EXPECT_EQ(GetFile(kJournal), std::nullopt) << c.what;
      continue;
    }
    EXPECT_EQ(ran.out.find(kUntrustedIgnored), 0u) << c.what << Utf8(ran.out);
    EXPECT_EQ(GetFile(kTxt), kRows) << c.what;
    EXPECT_TRUE(GetFile(kJournal) == journal) << c.what;
  }
}

// Whatever B made at the journal's name (a file A could write, one A could
// not, a directory) is left as it was; A's append and clear refuse rather
// than write into it or go on without a journal.
TEST_F(OtherUsersJournals, AJournalNameHeldByAnotherUserStopsAppendsAndClears) {
  struct Case {
    const char* what;
    unsigned mode;
    bool directory;
  } const cases[] = {
      {"an empty file anyone may write", 0666, false},
      {"a file only B may write", 0644, false},
      {"a file only B may read", 0600, false},
      {"a directory", 0777, true},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, kRows);
    Own(kTxt, kA, kA, 0644);
    std::filesystem::remove(kJournal);
    DoAs(kB, kB, [&] {
      if (c.directory) {
        mkdir(kJournal, 0700);
      } else {
        PutFile(kJournal, "");
      }
      chmod(kJournal, c.mode);
    });
    Ran ran = RunProgram(MakeList({"3 A"}) + "8 2 8 3 0", AsUser(kA, kA));
    EXPECT_NE(ran.out.find(kFileMenu + kUntrustedNotAppended + kAsk + kFileMenu +
                           kUntrustedNotCleared + kAsk),
              std::string::npos)
        << c.what << Utf8(ran.out);
    EXPECT_EQ(GetFile(kTxt), kRows) << c.what;
    struct stat st = Lstat(kJournal);
    EXPECT_EQ(st.st_uid, kB) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    if (!c.directory) {
      EXPECT_EQ(GetFile(kJournal), "") << c.what;
    }
  }
}

// The journal holds the rows before the file does: it is made with the
// file's permission bits, never wider, and (when root appends) the file's
// owner and group.  The journal outlives the append here, as a kill leaves it.
// In a directory without the sticky bit, where root and B may write A's
// file.
TEST_F(OtherUsersJournals, AJournalIsNoWiderThanItsFile) {
  ASSERT_EQ(chmod(".", 0777), 0);
  struct Case {
    const char* what;
    unsigned uid, gid;
    std::vector<unsigned> groups;
    unsigned file_gid, file_mode;  // the file is A's
    unsigned journal_uid, journal_gid, journal_mode;
  } const cases[] = {
      {"A's private file", kA, kA, {}, kA, 0600, kA, kA, 0600},
      {"root appending to A's file", 0, 0, {}, kClass, 0640, kA, kClass, 0640},
      {"A in the file's group", kA, kA, {kClass}, kClass, 0660, kA, kClass, 0660},
      {"A outside the file's group: its own group no more than others",
       kA,
       kA,
       {},
       kClass,
       0664,
       kA,
       kA,
       0644},
      {"B writing A's file through their group", kB, kB, {kClass}, kClass, 0664, kB, kClass, 0664},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, kRows);
    Own(kTxt, kA, c.file_gid, c.file_mode);
    std::filesystem::remove(kJournal);
    InChild(AsUser(c.uid, c.gid, c.groups), [] {
      umask(022);
      InjectFaults keep;
      keep.Fail("remove journal");
      return RunSession(MakeList({"3 A"}) + "8 2 0");
    });
    EXPECT_EQ(GetFile(kTxt), kRows + R("3", "A")) << c.what;
    struct stat st = Lstat(kJournal);
    EXPECT_EQ(st.st_uid, c.journal_uid) << c.what;
    EXPECT_EQ(st.st_gid, c.journal_gid) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.journal_mode) << c.what;
  }
}

// The shared directory, world-writable with the sticky bit and root's, and
// beside it a directory of A's own and one of root's, for the files that
// links lead to.
class SharedDirectoryJournals : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    ASSERT_EQ(mkdir("a", 0755), 0);
    Own("a", kA, kA, 0755);
    ASSERT_EQ(mkdir("b", 0755), 0);
    Own("b", kB, kB, 0755);
    ASSERT_EQ(mkdir("root", 0755), 0);
    EnterSharedDirectory();
  }
};

// Root's append, killed after its journal was committed, in a directory
// only root may write, to a file of A's: A's next command completes it but
// cannot remove the journal.  A is told once, with whom to ask; loads and
// clears go on, and only an append, which needs the journal's name, refuses
// and says so.
TEST_F(SharedDirectoryJournals, ASpentJournalThatCannotBeRemovedStopsOnlyAppends) {
  ASSERT_EQ(chdir("../a"), 0);
  PutFile("../root/students", kRows);
  Own("../root/students", kA, kA, 0644);
  ASSERT_EQ(symlink("../root/students", kTxt), 0);
  ASSERT_EQ(lchown(kTxt, kA, kA), 0);
  {
    InjectFaults stop;
    stop.Fail("write students");
    stop.Fail("remove journal");
    RunSession(kList + "8 2 0");
  }
  const std::string journal = "../root/students-journal";
  ASSERT_TRUE(GetFile(journal).has_value());
  ASSERT_EQ(Lstat(journal).st_uid, kA) << "root gives the journal the file's owner";
  const std::string told = SpentJournal(journal, "../root", "root");
  Ran ran = RunAs(kA, "1 4 2 1 4 2 8 3 8 2 1 4 2 0");
  EXPECT_EQ(CountOf(ran.out, told), 1u) << Utf8(ran.out);
  EXPECT_EQ(ran.out.find(Gbk("无法完成上次中断的追加")), std::string::npos) << Utf8(ran.out);
  EXPECT_NE(ran.out.find(kRows + R("7", "N")), std::string::npos) << "completed" << Utf8(ran.out);
  EXPECT_NE(ran.out.find(kFileMenu + kAsk + kFileMenu +
                         SpentNotAppended(journal, "../root", "root") + kAsk),
            std::string::npos)
      << Utf8(ran.out);
  EXPECT_EQ(GetFile("../root/students"), "");
  EXPECT_EQ(GetFile(journal)->size(), 16u) << "cut to its header, it stands for no rows";
  // The next session tells it once again.
  EXPECT_EQ(CountOf(RunAs(kA, "1 4 0").out, told), 1u);
}

// A spent journal that cannot be removed names whom to ask: the owner of its
// directory, by number where the user database has no name for them.
TEST_F(JournalTrust, ASpentJournalThatCannotBeRemovedNamesAnOwnerWithoutANameByNumber) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the directory another owner";
  constexpr unsigned kNobodyKnown = 4242;
  ASSERT_EQ(getpwuid(kNobodyKnown), nullptr) << "a user of that number exists here";
  ASSERT_EQ(chown(".", kNobodyKnown, kNobodyKnown), 0);
  PutFile(kTxt, kOldStudents);
  PutFile(kJournal, CommittedJournal(kOldStudents, TypedList(3)));
  std::string out;
  {
    InjectFaults fault;
    fault.Fail("remove journal");
    out = RunSession("0");
  }
  EXPECT_EQ(CountOf(out, SpentJournal(kJournal, ".", std::to_string(kNobodyKnown))), 1u)
      << Utf8(out);
  EXPECT_NE(GetFile(kTxt), kOldStudents) << "completed";
}

}  // namespace
