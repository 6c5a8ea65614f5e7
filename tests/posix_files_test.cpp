// File faults that need a POSIX system to set up: permission bits, an
// unprivileged user, a file-size limit met in-process.
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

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

TEST_F(Permissions, TheExportKeepsTheOldFilesPermissionBits) {
  PutFile(kCsv, "old");
  chmod(kCsv, 0640);
  RunSession(MakeList({"1 A"}) + "8 1 0");
  struct stat st;
  ASSERT_EQ(stat(kCsv, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
}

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

}  // namespace
