// An export replaces a file that others read, often through a link or a
// second name: it must stay the file it was to them (its owner, group and
// bits, never wider, and every name that leads to it), and nothing another
// user left beside it may be written.  Acting as other users needs root.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os/os.h"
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
constexpr char kOldTemp[] = "Student_information.csv.tmp";

const std::string kExportFailed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
const std::string kOldExport = "old export\n";
const std::string kList = MakeList({"1 A", "2 B"});
const std::string kListRows = R("1", "A") + R("2", "B");

std::string TypedList(int records) {
  std::string in = "1 2\n";
  for (int i = 1; i <= records; ++i) in += std::to_string(i) + " N 1 20 80\n";
  return in + "0\n";
}

void Own(const char* path, unsigned uid, unsigned gid, unsigned mode) {
  ASSERT_EQ(lchown(path, uid, gid), 0) << path;
  ASSERT_EQ(chmod(path, mode), 0) << path;
}

struct stat Lstat(const char* path) {
  struct stat st {};
  EXPECT_EQ(lstat(path, &st), 0) << path;
  return st;
}

class ExportPermissions : public InTempDir {};

TEST_F(ExportPermissions, TheExportKeepsTheOldFilesPermissionBits) {
  PutFile(kCsv, "old");
  chmod(kCsv, 0640);
  RunSession(MakeList({"1 A"}) + "8 1 0");
  struct stat st;
  ASSERT_EQ(stat(kCsv, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
}

// A first export has the bits of any new file, what the umask leaves of
// read and write for all, as a program that made it by opening it would.
TEST_F(ExportPermissions, AFirstExportHasTheBitsTheUmaskLeaves) {
  for (mode_t mask : {022, 027}) {
    std::remove(kCsv);
    const mode_t before = umask(mask);
    RunSession(MakeList({"1 A"}) + "8 1 0");
    umask(before);
    struct stat st;
    ASSERT_EQ(stat(kCsv, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << std::oct << mask;
  }
}

// A user's own export made read-only stays as it is, although the directory
// would let a new file be renamed over it: as a program that opened it for
// writing would be refused.
TEST_F(ExportPermissions, TheUsersOwnReadOnlyExportInAWritableDirectoryStays) {
  PutFile(kCsv, kOldExport);
  chmod(kCsv, 0444);
  if (geteuid() == 0) {
    // As nobody, whose file and directory they become.
    ASSERT_EQ(chown(".", 65534, 65534), 0);
    ASSERT_EQ(chown(kCsv, 65534, 65534), 0);
  }
  struct stat before;
  ASSERT_EQ(stat(kCsv, &before), 0);
  std::string out = InChild(BecomeNobody, [] { return RunSession(MakeList({"2 A"}) + "8 1 0"); });
  EXPECT_NE(out.find(kFileMenu + kExportFailed + kAsk), std::string::npos) << Utf8(out);
  EXPECT_EQ(GetFile(kCsv), kOldExport);
  struct stat after;
  ASSERT_EQ(stat(kCsv, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
}

// A temporary file that cannot be looked at, before its bits are set or
// after, may give someone more than the old file did: the export fails,
// says so, and leaves the old file and nothing beside it.
TEST_F(ExportPermissions, ATemporaryFileThatCannotBeLookedAtIsNeverTheExport) {
  for (long nth : {1, 2}) {
    PutFile(kCsv, kOldExport);
    ASSERT_EQ(chmod(kCsv, 0640), 0);
    std::string out;
    {
      InjectFaults fault;
      fault.Fail("info export-temp", nth);
      out = RunSession(MakeList({"1 A"}) + "8 1 0");
    }
    EXPECT_NE(out.find(kFileMenu + kExportFailed + kAsk), std::string::npos) << nth << Utf8(out);
    EXPECT_EQ(GetFile(kCsv), kOldExport) << nth;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ") << nth;
  }
}

// A file system that refuses to change modes and gives new files bits of
// its own (here 0644, as the export's chmod fails): a new file that others
// may read, where the old one let only its group read, is never the
// export; the export fails and says so.
TEST_F(ExportPermissions, ANewFileThatGrantsOthersMoreIsNeverTheExport) {
  PutFile(kCsv, kOldExport);
  ASSERT_EQ(chmod(kCsv, 0640), 0);
  os::SetFaultHook([](os::Call call, os::Role role, std::size_t* bytes) {
    static int opens = 0;
    if (call == os::Call::kRandom) *bytes = 1;
    if (role != os::Role::kExportTemp) return 0;
    // Made under a name, where its bits can be set from outside.
    if (call == os::Call::kOpen && opens++ == 0) return EOPNOTSUPP;
    if (call == os::Call::kSetMode) {
      chmod((std::string(kCsv) + ".tmp.0000000000000001").c_str(), 0644);
      return EPERM;
    }
    return 0;
  });
  const std::string out = RunSession(MakeList({"1 A"}) + "8 1 0");
  os::SetFaultHook(nullptr);
  EXPECT_NE(out.find(kFileMenu + kExportFailed + kAsk), std::string::npos) << Utf8(out);
  EXPECT_EQ(GetFile(kCsv), kOldExport);
  EXPECT_EQ(Lstat(kCsv).st_mode & 07777, 0640u);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
}

class ExportInPlace : public InTempDir {};

// A file with a second hard link is rewritten through the file: every name
// then holds the new rows, and nothing of the longer old content.
TEST_F(ExportInPlace, ARewriteInPlaceLeavesNoOldTail) {
  PutFile(kCsv, TypedList(200));
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  RunSession(MakeList({"1 A"}) + "8 1 0");
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
  EXPECT_EQ(GetFile("other-name"), R("1", "A"));
}

// Rewritten in place, the export is durable only once synced: a sync that
// fails says the file may be incomplete.
TEST_F(ExportInPlace, ARewriteInPlaceWhoseSyncFailsSaysSo) {
  const std::string in_place_failed =
      Gbk("写入文件Student_information.csv时出错，该文件可能不完整\n");
  PutFile(kCsv, kOldExport);
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  std::string out;
  {
    InjectFaults fault;
    fault.Fail("sync export");
    out = RunSession(MakeList({"1 A"}) + "8 1 0");
  }
  EXPECT_NE(out.find(kFileMenu + in_place_failed + kAsk), std::string::npos) << Utf8(out);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " other-name ");
}

// A rewrite in place that fails at the start or at the end says which, and
// no line says it wrote: emptied it could not be, so it is as it was; not
// synced, it may be incomplete.
TEST_F(ExportInPlace, ARewriteInPlaceThatFailsSaysSoAndNoMore) {
  const std::string in_place_failed =
      Gbk("写入文件Student_information.csv时出错，该文件可能不完整\n");
  struct Case {
    const char* fault;
    std::string line;
    bool unchanged;
  } const cases[] = {
      {"truncate export", kExportFailed, true},
      {"sync export", in_place_failed, false},
  };
  for (const Case& c : cases) {
    PutFile(kCsv, kOldExport);
    std::remove("other-name");
    ASSERT_EQ(link(kCsv, "other-name"), 0);
    AtTerminal got;
    {
      InjectFaults fault;
      fault.Fail(c.fault);
      got = RunSessionAtTerminal(MakeList({"1 A"}) + "8 1 0");
    }
    EXPECT_NE(got.out.find(kFileMenu + c.line + kAsk), std::string::npos)
        << c.fault << Utf8(got.out);
    EXPECT_EQ(got.status.find(Gbk("行写入")), std::string::npos) << c.fault << Utf8(got.status);
    if (c.unchanged) {
      EXPECT_EQ(GetFile(kCsv), kOldExport) << c.fault;
    }
  }
}

// What takes the name between the look that chose a rewrite in place and
// the rewrite's own open (a link to a pipe) is judged there, and said as
// for any export.
TEST_F(ExportInPlace, WhatTakesTheNameBeforeTheRewriteInPlaceIsSaidAsItIs) {
  PutFile(kCsv, kOldExport);
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  AtTerminal got;
  {
    InjectFaults fault;
    fault.Before("open export", [] {
      std::remove(kCsv);
      ASSERT_EQ(mkfifo("pipe", 0600), 0);
      ASSERT_EQ(symlink("pipe", kCsv), 0);
    });
    got = RunSessionAtTerminal(MakeList({"1 A"}) + "8 1 0");
  }
  EXPECT_NE(got.out.find(kFileMenu + refused::NotRegular("pipe") + refused::kNotExported + kAsk),
            std::string::npos)
      << Utf8(got.out);
  EXPECT_EQ(GetFile("other-name"), kOldExport);
}

// A file with a second link that then cannot be opened for the rewrite
// stays as it was: the export says it failed, and no line says it wrote.
TEST_F(ExportInPlace, ARewriteInPlaceThatCannotOpenTheFileWritesNothing) {
  PutFile(kCsv, kOldExport);
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  AtTerminal got;
  {
    InjectFaults fault;
    fault.Fail("open export");
    got = RunSessionAtTerminal(MakeList({"1 A"}) + "8 1 0");
  }
  EXPECT_NE(got.out.find(kFileMenu + kExportFailed + kAsk), std::string::npos) << Utf8(got.out);
  EXPECT_EQ(got.status.find(Gbk("行写入")), std::string::npos) << Utf8(got.status);
  EXPECT_EQ(GetFile(kCsv), kOldExport);
  EXPECT_EQ(GetFile("other-name"), kOldExport);
}

// A file to be rewritten in place that another program replaces (an editor
// saving by renaming a new file over it) just as the export opens it: the
// rows go to the file that now has the name, not to the one replaced.
TEST_F(ExportInPlace, AFileReplacedAsTheRewriteOpensItIsOpenedAgain) {
  PutFile(kCsv, kOldExport);
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  PutFile("saved-by-editor", "editor's\n");
  os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
    static int looks = 0;
    if (call == os::Call::kInfo && role == os::Role::kExport && looks++ == 0) {
      rename("saved-by-editor", kCsv);
    }
    return 0;
  });
  RunSession(MakeList({"1 A"}) + "8 1 0");
  os::SetFaultHook(nullptr);
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
  EXPECT_EQ(GetFile("other-name"), kOldExport);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " other-name ");
}

// A name the export might once have used for its temporary file, held by a
// hard link to an unrelated file: that file is never opened.
TEST_F(ExportInPlace, AHardLinkAtTheOldTemporaryNameIsNeverWritten) {
  PutFile("unrelated", "keep me\n");
  ASSERT_EQ(link("unrelated", "Student_information.csv.tmp"), 0);
  RunSession(MakeList({"1 A"}) + "8 1 0");
  EXPECT_EQ(GetFile("unrelated"), "keep me\n");
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
}

class ExportEnvironment : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as several users";
  }
};

// A group member's export replaces the file like anyone's, never rewriting
// it in place, which a kill could leave cut off: the new file is the
// member's, in the file's group, with no bit the member's umask would not
// give a new file, since the file was not theirs.
TEST_F(ExportEnvironment, AnExportByAGroupMemberKeepsTheGroupWithinTheUmask) {
  ASSERT_EQ(chmod(".", 0777), 0);
  PutFile(kCsv, "old\n");
  ASSERT_EQ(chown(kCsv, 1001, 2000), 0);
  ASSERT_EQ(chmod(kCsv, 0664), 0);
  const ino_t old_inode = Lstat(kCsv).st_ino;
  Ran ran = RunProgram(kList + "8 1 0", [] {
    AsUser(1002, 1002, {2000})();
    umask(022);
  });
  EXPECT_EQ(ran.status, 0);
  struct stat st = Lstat(kCsv);
  EXPECT_NE(st.st_ino, old_inode);
  EXPECT_EQ(st.st_uid, 1002u);
  EXPECT_EQ(st.st_gid, 2000u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(GetFile(kCsv), kListRows);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
}

// Root replacing a set-user-ID file of another user: the owner stays, the
// set-user-ID bit does not.
TEST_F(ExportEnvironment, AnExportNeverCarriesSetIdBits) {
  PutFile(kCsv, "old\n");
  ASSERT_EQ(chown(kCsv, 65534, 65534), 0);
  ASSERT_EQ(chmod(kCsv, 06755), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 0").status, 0);
  struct stat st = Lstat(kCsv);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(GetFile(kCsv), kListRows);
}

// Root replacing another user's file that is in root's group: the owner
// stays the other user's, as the group stays when only the group differs.
TEST_F(ExportEnvironment, RootsExportKeepsTheOwnerWhenOnlyTheOwnerDiffers) {
  PutFile(kCsv, "old\n");
  Own(kCsv, kA, 0, 0640);
  EXPECT_EQ(RunProgram(kList + "8 1 0").status, 0);
  struct stat st = Lstat(kCsv);
  EXPECT_EQ(st.st_uid, kA);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(GetFile(kCsv), kListRows);
}

// Exports the list over an old export of `owner`'s with the bits 0644,
// under a umask of 077, where the temporary file, made under a name, is
// given to nobody as the export looks at it, as a share that squashes root
// does.  The new export as it ends up, its rows and nothing beside it
// checked.
struct stat ExportWhereNewFilesGoToNobody(uid_t owner) {
  PutFile(kCsv, kOldExport);
  Own(kCsv, owner, owner, 0644);
  InChild([] { umask(077); },
          [] {
            os::SetFaultHook([](os::Call call, os::Role role, std::size_t* bytes) {
              static int opens = 0;
              static int looks = 0;
              if (call == os::Call::kRandom) *bytes = 1;
              if (role != os::Role::kExportTemp) return 0;
              // Made under a name, which the squashing owner is given at.
              if (call == os::Call::kOpen && opens++ == 0) return EOPNOTSUPP;
              if (call == os::Call::kInfo && looks++ == 0) {
                lchown((std::string(kCsv) + ".tmp.0000000000000001").c_str(), 65534, 65534);
              }
              return 0;
            });
            RunSession(kList + "8 1 0");
            os::SetFaultHook(nullptr);
            return std::string();
          });
  EXPECT_EQ(GetFile(kCsv), kListRows);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
  return Lstat(kCsv);
}

// A share that squashes root gives every file root makes to nobody, the old
// export too: the new file is then as much the old one's owner's as the old
// one was, and keeps its bits whole, whatever root's umask denies.
TEST_F(ExportEnvironment, AnExportKeepsItsBitsWhereNewFilesAreGivenItsOwner) {
  const struct stat st = ExportWhereNewFilesGoToNobody(65534);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A user's own export in a group the user is no longer in: the new file
// cannot have that group, so its group may do what others might, and
// others keep every bit they had, execute too.
TEST_F(ExportEnvironment, AnExportOutsideTheFilesGroupGivesItsGroupWhatOthersHad) {
  ASSERT_EQ(chmod(".", 0777), 0);
  PutFile(kCsv, "old\n");
  Own(kCsv, kA, kClass, 0775);
  EXPECT_EQ(RunProgram(kList + "8 1 0", AsUser(kA, kA)).status, 0);
  struct stat st = Lstat(kCsv);
  EXPECT_EQ(st.st_uid, kA);
  EXPECT_EQ(st.st_gid, kA);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(GetFile(kCsv), kListRows);
}

TEST_F(ExportEnvironment, AnExportKeepsHardLinks) {
  PutFile(kCsv, "old\n");
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 0").status, 0);
  EXPECT_EQ(Lstat(kCsv).st_ino, Lstat("other-name").st_ino);
  EXPECT_EQ(GetFile("other-name"), kListRows);
}

// Both names may be links: each is followed, and the file it names is the
// one written; the links stay links.
TEST_F(ExportEnvironment, LinksAreFollowedForBothFiles) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  PutFile("elsewhere/export", "old\n");
  PutFile("elsewhere/students", R("1", "A"));
  ASSERT_EQ(symlink("elsewhere/export", kCsv), 0);
  ASSERT_EQ(symlink("elsewhere/students", kTxt), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 8 2 0").status, 0);
  EXPECT_TRUE(S_ISLNK(Lstat(kCsv).st_mode));
  EXPECT_TRUE(S_ISLNK(Lstat(kTxt).st_mode));
  EXPECT_EQ(GetFile("elsewhere/export"), kListRows);
  EXPECT_EQ(GetFile("elsewhere/students"), kListRows);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " elsewhere ");
  ASSERT_EQ(chdir("elsewhere"), 0);
  EXPECT_EQ(ListDir(), "export students ");
  ASSERT_EQ(chdir(".."), 0);
  // A link to a file not there yet makes that file.
  ASSERT_EQ(unlink("elsewhere/export"), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 0").status, 0);
  EXPECT_EQ(GetFile("elsewhere/export"), kListRows);
}

// A link to a device is no file: it is refused with one line that names
// it, and neither the device nor the link changes.
TEST_F(ExportEnvironment, ALinkToADeviceIsRefused) {
  for (const char* device : {"/dev/full", "/dev/null"}) {
    ASSERT_EQ(symlink(device, kCsv), 0);
    Ran ran = RunProgram(kList + "8 1 0");
    EXPECT_NE(ran.out.find(Gbk(device) + Gbk("不是普通文件，未导出任何记录\n")), std::string::npos)
        << Utf8(ran.out);
    EXPECT_TRUE(S_ISCHR(Lstat(device).st_mode));
    EXPECT_TRUE(S_ISLNK(Lstat(kCsv).st_mode));
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
    ASSERT_EQ(unlink(kCsv), 0);
  }
}

// A's files in a directory everyone may write, with the sticky bit.
class OtherUsersExports : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    EnterSharedDirectory();
  }
};

// B's file at the export's old fixed temporary name is not A's temporary
// file, nor root's (exporting to a file of root's, who owns the directory):
// it stays empty, and the new export is a file of its own.
TEST_F(OtherUsersExports, AnExportNeverWritesAFileAnotherUserMadeBesideIt) {
  PutFile(kCsv, "old\n");
  Own(kCsv, kA, kA, 0644);
  DoAs(kB, kB, [] {
    PutFile(kOldTemp, "");
    chmod(kOldTemp, 0666);
  });
  Ran ran = RunProgram(MakeList({"1 A"}) + "8 1 0", AsUser(kA, kA));
  EXPECT_EQ(ran.out.find(Gbk("无法")), std::string::npos) << Utf8(ran.out);
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
  EXPECT_EQ(Lstat(kCsv).st_uid, kA);
  Own(kCsv, 0, 0, 0644);
  ran = RunProgram(MakeList({"2 B"}) + "8 1 0");
  EXPECT_EQ(ran.out.find(Gbk("无法")), std::string::npos) << Utf8(ran.out);
  EXPECT_EQ(GetFile(kCsv), R("2", "B"));
  EXPECT_NE(Lstat(kCsv).st_ino, Lstat(kOldTemp).st_ino);
  EXPECT_EQ(GetFile(kOldTemp), "");
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kOldTemp + " ");
}

// B's files at the names A's export draws (B can guess no name; here the
// draws are the test's) are neither written nor taken for leftovers of A's
// killed exports, nor of root's (exporting to root's own file), which the
// sticky bit would not stop; with a file made without a name or under a
// name.
TEST_F(OtherUsersExports, AnotherUsersFilesAtTemporaryNamesAreNeverWrittenOrRemoved) {
  const std::string first = std::string(kCsv) + ".tmp.0000000000000001";
  const std::string second = std::string(kCsv) + ".tmp.0000000000000002";
  for (int run = 0; run < 4; ++run) {
    const bool unnamed = run % 2 == 0;
    const bool as_root = run >= 2;
    PutFile(kCsv, "old\n");
    Own(kCsv, as_root ? 0 : kA, as_root ? 0 : kA, 0644);
    DoAs(kB, kB, [&] {
      for (const std::string& name : {first, second}) {
        PutFile(name, "B's\n");
        chmod(name.c_str(), 0666);
      }
    });
    std::string out = InChild(as_root ? std::function<void()>([] {}) : AsUser(kA, kA), [&] {
      InjectFaults faults;
      faults.Draw({1, 2, 3});
      if (!unnamed) faults.Fail("open export-temp", 1, EOPNOTSUPP);
      return RunSession(MakeList({"1 A"}) + "8 1 0");
    });
    EXPECT_EQ(out.find(Gbk("无法")), std::string::npos) << run << Utf8(out);
    EXPECT_EQ(GetFile(kCsv), R("1", "A")) << run;
    for (const std::string& name : {first, second}) {
      EXPECT_EQ(GetFile(name), "B's\n") << run << " " << name;
      std::filesystem::remove(name);
    }
  }
}

// Where new files show another owner than their maker (a share that squashes
// root: here the new temporary file is given nobody as the export looks at
// it), root's own old export is still root's own: its bits stay whole,
// whatever the umask denies.
TEST_F(OtherUsersExports, RootsOwnExportKeepsItsBitsWhereNewFilesShowAnotherOwner) {
  const struct stat st = ExportWhereNewFilesGoToNobody(0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A new export takes the old one's group even when its owner is the user
// already: a file of A's class group must not become A's own group's.
TEST_F(OtherUsersExports, AnExportKeepsTheGroupWhenOnlyTheGroupDiffers) {
  for (unsigned owner : {kA, 0u}) {
    PutFile(kCsv, "old\n");
    Own(kCsv, owner, kClass, 0640);
    const ino_t old_inode = Lstat(kCsv).st_ino;
    RunProgram(MakeList({"1 A"}) + "8 1 0",
               owner == 0 ? std::function<void()>() : AsUser(kA, kA, {kClass}));
    struct stat st = Lstat(kCsv);
    EXPECT_NE(st.st_ino, old_inode) << "replaced, not rewritten in place: owner " << owner;
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, kClass) << "owner " << owner;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "owner " << owner;
    EXPECT_EQ(GetFile(kCsv), R("1", "A"));
  }
}

class RootsDirectory : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to keep another user's ownership";
  }
};

// Root saves A's files through links at the program's names, and every call
// that follows a link or gives a new export its old owner and mode fails in
// turn: the command that met it says so and leaves its file as it was, or
// does its work with the file given to nobody it was not given before; the
// links stay links, and nothing else is left in the directory.
TEST_F(RootsDirectory, FollowingALinkOrKeepingAnOwnerMayFail) {
  const std::string list = MakeList({"1 A"});
  const std::string session = list + "8 1 8 2 0";
  const std::string old_students = R("9", "X");
  auto plant = [&] {
    std::filesystem::remove("real.csv");
    std::filesystem::remove("real.txt");
    PutFile("real.csv", "old\n");
    PutFile("real.txt", old_students);
    Own("real.csv", kA, kClass, 0640);
    Own("real.txt", kA, kClass, 0640);
  };
  ASSERT_EQ(symlink("real.csv", kCsv), 0);
  ASSERT_EQ(symlink("real.txt", kTxt), 0);
  plant();
  std::vector<std::string> calls;
  {
    InjectFaults record;
    RunSession(session);
    calls = record.calls;
  }
  const std::string new_students = *GetFile("real.txt");
  const std::string kinds[] = {"readlink ", "chown ", "chmod ", "info ", "stat "};
  std::map<std::string, long> seen;
  long failed = 0;
  for (const std::string& call : calls) {
    if (std::none_of(std::begin(kinds), std::end(kinds),
                     [&](const std::string& k) { return call.rfind(k, 0) == 0; })) {
      continue;
    }
    const std::string what = call + " #" + std::to_string(++seen[call]);
    plant();
    std::string out;
    {
      InjectFaults fault;
      fault.Fail(call, seen[call]);
      out = RunSession(session);
    }
    RunSession("0");
    const bool export_failed =
        out.find(Gbk("Student_information.csv，原文件保持不变")) != std::string::npos;
    const bool append_failed =
        out.find(Gbk("未追加任何记录")) != std::string::npos ||
        out.find(Gbk("Student_information.txt，原文件保持不变")) != std::string::npos;
    failed += export_failed || append_failed;
    EXPECT_EQ(GetFile("real.csv"), export_failed ? "old\n" : R("1", "A")) << what << Utf8(out);
    EXPECT_EQ(GetFile("real.txt"), append_failed ? old_students : new_students)
        << what << Utf8(out);
    for (const char* real : {"real.csv", "real.txt"}) {
      EXPECT_EQ(Lstat(real).st_mode & 07777 & ~0640u, 0u) << what << " " << real;
    }
    EXPECT_TRUE(S_ISLNK(Lstat(kCsv).st_mode) && S_ISLNK(Lstat(kTxt).st_mode)) << what;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " real.csv real.txt ") << what;
  }
  EXPECT_GT(seen.size(), 4u) << "each kind of call is met";
  EXPECT_GT(failed, 0) << "some failures are reported";
}

}  // namespace
