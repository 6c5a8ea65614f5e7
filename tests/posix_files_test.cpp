// File faults that need a POSIX system to set up: permission bits, an
// unprivileged user, a file-size limit met in-process.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>

#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

const std::string kExportFailed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
const std::string kAppendFailed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
const std::string kClearFailed = Gbk("无法清空文件Student_information.txt\n");
const std::string kOldExport = "old export\n";
const std::string kOldStudents = "     1         X        1       20    80.00\n";

std::string TypedList(int records) {
  std::string in = "1 2\n";
  for (int i = 1; i <= records; ++i) in += std::to_string(i) + " N 1 20 80\n";
  return in + "0\n";
}

class Permissions : public InTempDir {};
class SizeLimits : public InTempDir {};

TEST_F(Permissions, AReadOnlyDirectoryAndReadOnlyFiles) {
  PutFile(kTxt, R("1", "X"));
  PutFile(kCsv, "old export\n");
  chmod(kTxt, 0444);
  chmod(kCsv, 0444);
  chmod(".", 0555);
  std::string out =
      InChild(BecomeNobody, [] { return RunSession(MakeList({"2 A"}) + "8 1 8 2 8 3 0"); });
  chmod(".", 0755);
  EXPECT_NE(out.find(kFileMenu + kExportFailed + kAsk + kFileMenu + kAppendFailed + kAsk +
                     kFileMenu + kClearFailed + kAsk),
            std::string::npos)
      << Utf8(out);
  EXPECT_EQ(GetFile(kTxt), R("1", "X"));
  EXPECT_EQ(GetFile(kCsv), "old export\n");
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// Where neither file is there and none can be made, each command says that
// it could not make its file, not that an old one was kept.
TEST_F(Permissions, AReadOnlyDirectoryWithoutTheFiles) {
  chmod(".", 0555);
  std::string out =
      InChild(BecomeNobody, [] { return RunSession(MakeList({"2 A"}) + "8 1 8 2 8 3 0"); });
  chmod(".", 0755);
  EXPECT_NE(
      out.find(kFileMenu + Gbk("无法创建文件Student_information.csv，未导出任何记录\n") + kAsk +
               kFileMenu + Gbk("无法创建文件Student_information.txt，未追加任何记录\n") + kAsk +
               kFileMenu + Gbk("无法创建文件Student_information.txt\n") + kAsk),
      std::string::npos)
      << Utf8(out);
  EXPECT_EQ(ListDir(), "");
}

// A file size limit hit part way: the old export stays whole, the students
// file is cut back to its old length.
TEST_F(SizeLimits, AFileSizeLimitInTheMiddleOfAWrite) {
  std::string list = "1 2\n";
  for (int i = 1; i <= 500; ++i) list += std::to_string(i) + " N 1 20 80\n";
  list += "0\n";
  const std::string old_export = "old export\n";
  const std::string old_students = R("9999", "Old");
  PutFile(kCsv, old_export);
  PutFile(kTxt, old_students);
  std::string out = InChild(
      [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      [&] { return RunSession(list + "8 1 8 2 0"); });
  EXPECT_NE(out.find(kFileMenu + kExportFailed + kAsk + kFileMenu + kAppendFailed + kAsk),
            std::string::npos)
      << Utf8(out.substr(out.size() - 400));
  EXPECT_EQ(GetFile(kCsv), old_export);
  EXPECT_EQ(GetFile(kTxt), old_students);
  EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ");
}

// The file size limit met at several points of a write.
TEST_F(SizeLimits, AFileSizeLimitAnywhereInTheWrite) {
  const std::string list = TypedList(3000);
  for (rlim_t limit : {0ul, 100ul, 4096ul, 65536ul, 100000ul, 131072ul}) {
    PutFile(kCsv, kOldExport);
    PutFile(kTxt, kOldStudents);
    std::string out = InChild(
        [limit] {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit r{limit, limit};
          setrlimit(RLIMIT_FSIZE, &r);
        },
        [&] { return RunSession(list + "8 1 8 2 0"); });
    EXPECT_NE(out.find(kFileMenu + kExportFailed + kAsk + kFileMenu + kAppendFailed + kAsk),
              std::string::npos)
        << "limit " << limit;
    EXPECT_EQ(GetFile(kCsv), kOldExport) << "limit " << limit;
    EXPECT_EQ(GetFile(kTxt), kOldStudents) << "limit " << limit;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kTxt + " ") << "limit " << limit;
  }
}

// Where the directory may not be written there is no journal, and the
// append goes straight to the file: a failure part-way cuts it back, whether
// the seam fails a call or the kernel refuses past a file-size limit once the
// first rows are in the file.
TEST_F(Permissions, AnAppendWithoutAJournalIsCutBackWhenItFails) {
  struct Case {
    const char* what;
    const char* call;  // failed through the seam, or nullptr
    long nth;
    rlim_t size_limit;  // or RLIM_INFINITY
  } const cases[] = {
      {"the second write", "write students", 2, RLIM_INFINITY},
      {"the sync", "sync students", 1, RLIM_INFINITY},
      // Past the first of the rows' writes, and within the second.
      {"a file-size limit", nullptr, 0, (1 << 16) + 4096},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, kOldStudents);
    chmod(kTxt, 0666);
    struct stat before;
    ASSERT_EQ(stat(kTxt, &before), 0);
    chmod(".", 0555);
    std::string out = InChild(
        [&] {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit r{c.size_limit, c.size_limit};
          setrlimit(RLIMIT_FSIZE, &r);
          BecomeNobody();
        },
        [&] {
          InjectFaults fault;
          if (c.call != nullptr) fault.Fail(c.call, c.nth);
          return RunSession(TypedList(3000) + "8 2 0");
        });
    chmod(".", 0755);
    EXPECT_NE(out.find(kFileMenu + kAppendFailed + kAsk), std::string::npos) << c.what;
    EXPECT_EQ(GetFile(kTxt), kOldStudents) << c.what;
    struct stat after;
    ASSERT_EQ(stat(kTxt, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << c.what;
  }
}

// The journal lives beside the file the students name leads to, and the
// messages name it there: a session in another directory linking the same
// file finds it.
TEST_F(Permissions, TheJournalLivesBesideTheFileTheNameLeadsTo) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  ASSERT_EQ(mkdir("other", 0755), 0);
  PutFile("elsewhere/students", kOldStudents);
  ASSERT_EQ(symlink("elsewhere/students", kTxt), 0);
  ASSERT_EQ(symlink("../elsewhere/students", "other/Student_information.txt"), 0);
  {
    InjectFaults keep;
    keep.Fail("remove journal");
    RunSession(MakeList({"2 A"}) + "8 2 0");
  }
  EXPECT_TRUE(GetFile("elsewhere/students-journal").has_value());
  EXPECT_EQ(ListDir(), std::string(kTxt) + " elsewhere other ");
  // Made stale, it is named where it is, from either directory.
  PutFile("elsewhere/students", kOldStudents + R("2", "Edited"));
  const std::string stale =
      Gbk("Student_information.txt与中断的追加日志elsewhere/students-journal不符，"
          "两者均未改动，请检查后删除该日志\n");
  EXPECT_EQ(RunSession("0"), stale + kMenu + kAsk);
  ASSERT_EQ(chdir("other"), 0);
  EXPECT_EQ(CountOf(RunSession("8 2 0"), Gbk("追加日志../elsewhere/students-journal不符")), 2u);
  ASSERT_EQ(chdir(".."), 0);
}

}  // namespace
