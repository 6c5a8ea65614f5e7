// The files under the conditions a real machine sets: other users owning
// them, hard links and symbolic links, directories the user may not write,
// a closed standard output, file-size and memory limits, a full disk.  Each
// test runs the built program as its own process, and as another user where
// the owner matters (the tests themselves may run as root).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/program.h"
#include "support/session.h"

namespace {

const std::string kExportFailed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
const std::string kExportInPlaceFailed =
    Gbk("写入文件Student_information.csv时出错，该文件可能不完整\n");
const std::string kAppendFailed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
const std::string kNoMemory = Gbk("内存不足");

struct stat Stat(const char* path) {
  struct stat st {};
  EXPECT_EQ(lstat(path, &st), 0) << path;
  return st;
}

class Environment : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as several users";
  }
};

const std::string kList = MakeList({"1 A", "2 B"});
const std::string kListRows = R("1", "A") + R("2", "B");

// A group member's export replaces the file like anyone's, never rewriting
// it in place, which a kill could leave cut off: the new file is the
// member's, in the file's group, with no bit the member's umask would not
// give a new file, since the file was not theirs.
TEST_F(Environment, AnExportByAGroupMemberKeepsTheGroupWithinTheUmask) {
  ASSERT_EQ(chmod(".", 0777), 0);
  PutFile(kCsv, "old\n");
  ASSERT_EQ(chown(kCsv, 1001, 2000), 0);
  ASSERT_EQ(chmod(kCsv, 0664), 0);
  const ino_t old_inode = Stat(kCsv).st_ino;
  Ran ran = RunProgram(kList + "8 1 0", [] {
    AsUser(1002, 1002, {2000})();
    umask(022);
  });
  EXPECT_EQ(ran.status, 0);
  struct stat st = Stat(kCsv);
  EXPECT_NE(st.st_ino, old_inode);
  EXPECT_EQ(st.st_uid, 1002u);
  EXPECT_EQ(st.st_gid, 2000u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(GetFile(kCsv), kListRows);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
}

// Root replacing a set-user-ID file of another user: the owner stays, the
// set-user-ID bit does not.
TEST_F(Environment, AnExportNeverCarriesSetIdBits) {
  PutFile(kCsv, "old\n");
  ASSERT_EQ(chown(kCsv, 65534, 65534), 0);
  ASSERT_EQ(chmod(kCsv, 06755), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 0").status, 0);
  struct stat st = Stat(kCsv);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(GetFile(kCsv), kListRows);
}

TEST_F(Environment, AnExportKeepsHardLinks) {
  PutFile(kCsv, "old\n");
  ASSERT_EQ(link(kCsv, "other-name"), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 0").status, 0);
  EXPECT_EQ(Stat(kCsv).st_ino, Stat("other-name").st_ino);
  EXPECT_EQ(GetFile("other-name"), kListRows);
}

// A directory the user may not write, with a file the user may: the export
// is written in place and the append goes on without a journal.
TEST_F(Environment, AReadOnlyDirectoryWithWritableFiles) {
  PutFile(kCsv, "old\n");
  PutFile(kTxt, R("1", "A"));
  ASSERT_EQ(chown(kCsv, 65534, 65534), 0);
  ASSERT_EQ(chown(kTxt, 65534, 65534), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  Ran ran = RunProgram(kList + "8 1 8 2 0", AsUser(65534, 65534, {65534}));
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out.find(Gbk("无法")), std::string::npos) << Utf8(ran.out);
  EXPECT_EQ(GetFile(kCsv), kListRows);
  EXPECT_EQ(GetFile(kTxt), kListRows);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// Both names may be links: each is followed, and the file it names is the
// one written; the links stay links.
TEST_F(Environment, LinksAreFollowedForBothFiles) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  PutFile("elsewhere/export", "old\n");
  PutFile("elsewhere/students", R("1", "A"));
  ASSERT_EQ(symlink("elsewhere/export", kCsv), 0);
  ASSERT_EQ(symlink("elsewhere/students", kTxt), 0);
  EXPECT_EQ(RunProgram(kList + "8 1 8 2 0").status, 0);
  EXPECT_TRUE(S_ISLNK(Stat(kCsv).st_mode));
  EXPECT_TRUE(S_ISLNK(Stat(kTxt).st_mode));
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
TEST_F(Environment, ALinkToADeviceIsRefused) {
  for (const char* device : {"/dev/full", "/dev/null"}) {
    ASSERT_EQ(symlink(device, kCsv), 0);
    Ran ran = RunProgram(kList + "8 1 0");
    EXPECT_NE(ran.out.find(Gbk(device) + Gbk("不是普通文件，未导出任何记录\n")), std::string::npos)
        << Utf8(ran.out);
    EXPECT_TRUE(S_ISCHR(Stat(device).st_mode));
    EXPECT_TRUE(S_ISLNK(Stat(kCsv).st_mode));
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
    ASSERT_EQ(unlink(kCsv), 0);
  }
}

// Started with a standard descriptor closed, the program must not take it
// for the students file: the line saying that it waits for another
// session's lock would go into the file.
TEST_F(Environment, AClosedStandardDescriptorKeepsConsoleTextOutOfTheFiles) {
  for (int fd : {0, 1, 2}) {
    PutFile(kTxt, R("1", "A"));
    int held = open(kTxt, O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::thread release([held] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      close(held);
    });
    Ran ran = RunProgram(kList + "8 2 0", [fd] { close(fd); });
    release.join();
    EXPECT_EQ(ran.status, 0) << fd;
    // With standard input closed nothing is typed, and nothing appended.
    EXPECT_EQ(GetFile(kTxt), fd == 0 ? R("1", "A") : kListRows) << "descriptor " << fd << " closed";
  }
}

// Past the file-size limit the write fails and the program goes on: the
// limit's signal does not end it, and both files stay as they were.
TEST_F(Environment, AFileSizeLimitDoesNotEndTheProgram) {
  const std::string list = TypedRecords(1, 3000, "");
  for (rlim_t limit : {0ul, 100ul, 4096ul, 65536ul, 100000ul}) {
    PutFile(kCsv, "old\n");
    PutFile(kTxt, R("1", "A"));
    Ran ran = RunProgram(list + "8 1 8 2 0", [limit] {
      rlimit r{limit, limit};
      setrlimit(RLIMIT_FSIZE, &r);
    });
    EXPECT_EQ(ran.status, 0) << "limit " << limit;
    EXPECT_NE(ran.out.find(kExportFailed), std::string::npos) << limit;
    EXPECT_NE(ran.out.find(kAppendFailed), std::string::npos) << limit;
    EXPECT_EQ(GetFile(kCsv), "old\n") << limit;
    EXPECT_EQ(GetFile(kTxt), R("1", "A")) << limit;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << limit;
  }
}

// Too little memory for a large students file (`ulimit -v`): the program
// says so and goes on; no allocation ends it.  Not under the sanitizers,
// whose shadow memory needs more address space than any such limit leaves.
class Limits : public InTempDir {};

TEST_F(Limits, AMemoryLimitNeverEndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
#endif
  std::string file;
  for (int i = 1; i <= 1000000; ++i) file += Row(i);
  PutFile(kTxt, file);
  for (rlim_t mib : {12ul, 30ul, 60ul, 90ul}) {
    Ran ran = RunProgram("1 4 9 8 2 8 1 2 0\n", [mib] {
      rlimit r{mib << 20, mib << 20};
      setrlimit(RLIMIT_AS, &r);
    });
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0)
        << mib << " MiB: " << ran.status;
    EXPECT_NE(ran.out.find(kNoMemory), std::string::npos) << mib << " MiB";
    EXPECT_TRUE(*GetFile(kTxt) == file) << mib << " MiB";
  }
}

// A full disk, and one out of inodes: a small file system of its own.
TEST_F(Environment, AFullDiskLeavesBothFilesAsTheyWere) {
  for (const char* options : {"size=256k", "size=16m,nr_inodes=3"}) {
    ASSERT_EQ(mkdir("disk", 0755), 0);
    if (mount("tmpfs", "disk", "tmpfs", 0, options) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_EQ(chdir("disk"), 0);
    PutFile(kCsv, "old\n");
    PutFile(kTxt, R("1", "A"));
    Ran ran = RunProgram(TypedRecords(1, 20000, "8 1 8 2 0"));
    EXPECT_EQ(ran.status, 0) << options;
    EXPECT_NE(ran.out.find(kExportFailed), std::string::npos) << options;
    EXPECT_NE(ran.out.find(kAppendFailed), std::string::npos) << options;
    EXPECT_EQ(GetFile(kCsv), "old\n") << options;
    EXPECT_EQ(GetFile(kTxt), R("1", "A")) << options;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << options;
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(umount("disk"), 0);
    ASSERT_EQ(rmdir("disk"), 0);
  }
}

}  // namespace
