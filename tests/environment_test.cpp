// The files under the conditions a real machine sets: directories the user
// may not write, a closed standard output, file-size and memory limits, a
// full disk.  Each test runs the built program as its own process, and as
// another user where the owner matters (the tests themselves may run as
// root).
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

class Environment : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as several users";
  }
};

const std::string kList = MakeList({"1 A", "2 B"});
const std::string kListRows = R("1", "A") + R("2", "B");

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
