// The export's temporary files: each is new, under a name drawn at random
// (where it has a name at all); whatever is found at such a name is never
// written; and what killed exports left is removed under the export's lock.
// The draws are the test's here, so that it knows the names.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "os/os.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"

namespace {

// The export's temporary name with these sixteen digits.
std::string TempName(const char* digits) { return std::string(kCsv) + ".tmp." + digits; }

const std::string kFirst = TempName("0000000000000001");
const std::string kSecond = TempName("0000000000000002");
const std::string kThird = TempName("0000000000000003");

class TemporaryFiles : public InTempDir {};

// A name taken by a hard link, a link to a file, a link to nothing: none is
// opened, and the export goes to the next name.  Once with a file made
// without a name and linked in (where the file system has them), once made
// under a name.
TEST_F(TemporaryFiles, ANameTakenIsNeverOpened) {
  for (bool unnamed : {true, false}) {
    PutFile(kCsv, "old\n");
    PutFile("linked", "linked\n");
    PutFile("pointed-to", "pointed-to\n");
    ASSERT_EQ(link("linked", kFirst.c_str()), 0);
    ASSERT_EQ(symlink("pointed-to", kSecond.c_str()), 0);
    ASSERT_EQ(symlink("nothing-yet", kThird.c_str()), 0);
    std::string out;
    {
      InjectFaults faults;
      faults.Draw({1, 2, 3, 4});
      if (!unnamed) faults.Fail("open export-temp", 1, EOPNOTSUPP);
      out = RunSession(MakeList({"1 A"}) + "8 1 0");
    }
    EXPECT_EQ(out.find(Gbk("无法")), std::string::npos) << unnamed << Utf8(out);
    EXPECT_EQ(GetFile(kCsv), R("1", "A")) << unnamed;
    EXPECT_EQ(GetFile("linked"), "linked\n") << unnamed;
    EXPECT_EQ(GetFile("pointed-to"), "pointed-to\n") << unnamed;
    EXPECT_EQ(GetFile("nothing-yet"), std::nullopt) << unnamed;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kFirst + " " + kSecond + " " + kThird +
                             " linked pointed-to ")
        << unnamed;
    for (const std::string& name : {kFirst, kSecond, kThird}) std::remove(name.c_str());
  }
}

// Names taken every time a hundred times over: the export gives up, says
// so, and the file at the last name it tried (a second link, which no
// leftover has) stays, as do the old export and every other name.
TEST_F(TemporaryFiles, AnExportThatFindsEveryNameTakenRemovesNoneOfThem) {
  const std::string failed = Gbk("无法写入文件Student_information.csv，原文件保持不变\n");
  for (bool unnamed : {true, false}) {
    PutFile(kCsv, "old\n");
    PutFile("linked", "linked\n");
    ASSERT_EQ(link("linked", kFirst.c_str()), 0);
    std::string out;
    {
      InjectFaults faults;
      faults.Draw(std::vector<uint64_t>(100, 1));
      if (!unnamed) faults.Fail("open export-temp", 1, EOPNOTSUPP);
      out = RunSession(MakeList({"1 A"}) + "8 1 0");
    }
    EXPECT_NE(out.find(failed), std::string::npos) << unnamed << Utf8(out);
    EXPECT_EQ(GetFile(kCsv), "old\n") << unnamed;
    EXPECT_EQ(GetFile(kFirst), "linked\n") << unnamed;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " " + kFirst + " linked ") << unnamed;
    std::remove(kFirst.c_str());
  }
}

// What a killed export of this user left (a regular file with one link, of
// the name pattern) goes, under the export's locks (either is enough: the
// lock on the directory where no lock file can be made, the lock file where
// the system cannot lock); nothing else does, and without either lock
// nothing does.
TEST_F(TemporaryFiles, LeftoversAreRemovedUnderTheLockOnly) {
  const std::string kept[] = {
      TempName("000000000000001"),    // fifteen digits
      TempName("00000000000000012"),  // seventeen
      TempName("000000000000000A"),   // not a lower-case digit
      "other.csv.tmp.0000000000000001", std::string(kCsv) + ".tmp",
  };
  struct Locks {
    bool directory;
    bool lock_file;
  } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Locks& c : cases) {
    const bool locked = c.directory || c.lock_file;
    PutFile(kCsv, "old\n");
    PutFile(kFirst, "left\n");
    PutFile("linked", "linked\n");
    ASSERT_EQ(link("linked", kSecond.c_str()), 0);
    ASSERT_EQ(symlink("linked", kThird.c_str()), 0);
    for (const std::string& name : kept) PutFile(name, "kept\n");
    {
      InjectFaults faults;
      if (!c.directory) faults.Fail("lock export-lock");
      if (!c.lock_file) faults.Fail("open lock-file");
      RunSession(MakeList({"1 A"}) + "8 1 0");
    }
    EXPECT_EQ(GetFile(kCsv), R("1", "A")) << c.directory << c.lock_file;
    EXPECT_EQ(GetFile(kFirst).has_value(), !locked) << c.directory << c.lock_file;
    struct stat st;
    EXPECT_EQ(lstat(kSecond.c_str(), &st), 0) << "a second link stays";
    EXPECT_EQ(lstat(kThird.c_str(), &st), 0) << "a symbolic link stays";
    for (const std::string& name : kept) EXPECT_EQ(GetFile(name), "kept\n") << name;
    for (const std::string& name : {kFirst, kSecond, kThird}) std::remove(name.c_str());
  }
}

// Where new files show another owner than their maker (a share that squashes
// root: here the export's new lock file is given nobody as the export looks
// at it), leftovers of both go: those that show the user, made before, and
// those that show what the user's new files show.
TEST_F(TemporaryFiles, LeftoversGoWhereNewFilesShowAnotherOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files another owner";
  PutFile(kCsv, "old\n");
  PutFile(kFirst, "left by root\n");
  PutFile(kSecond, "left as nobody\n");
  ASSERT_EQ(chown(kSecond.c_str(), 65534, 65534), 0);
  os::SetFaultHook([](os::Call call, os::Role role, std::size_t*) {
    if (call == os::Call::kInfo && role == os::Role::kLockFile) {
      lchown((std::string(kCsv) + "-lock").c_str(), 65534, 65534);
    }
    return 0;
  });
  RunSession(MakeList({"1 A"}) + "8 1 0");
  os::SetFaultHook(nullptr);
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
  EXPECT_EQ(ListDir(), std::string(kCsv) + " ");
}

// The digits are the sixteen a draw may give, '0' to '9' and 'a' to 'f'
// (two names in three hold an 'f'): a leftover with any of them goes, and
// one with the byte just beyond either range stays.
TEST_F(TemporaryFiles, LeftoversOfEveryHexadecimalDigitAreRemoved) {
  const std::string removed[] = {TempName("0123456789abcdef"), TempName("ffffffffffffffff")};
  const std::string kept[] = {TempName("000000000000000g"), TempName("000000000000000:"),
                              TempName("000000000000000`")};
  PutFile(kCsv, "old\n");
  for (const std::string& name : removed) PutFile(name, "left\n");
  for (const std::string& name : kept) PutFile(name, "kept\n");
  RunSession(MakeList({"1 A"}) + "8 1 0");
  EXPECT_EQ(GetFile(kCsv), R("1", "A"));
  for (const std::string& name : removed) EXPECT_EQ(GetFile(name), std::nullopt) << name;
  for (const std::string& name : kept) EXPECT_EQ(GetFile(name), "kept\n") << name;
}

// A file made without a name that cannot be linked in (no /proc, no
// privilege: EPERM) is made again under a name, and the export is done; a
// name some other file took meanwhile (EEXIST) is drawn again instead.
TEST_F(TemporaryFiles, AFileWithoutANameThatCannotBeLinkedIsMadeUnderAName) {
  struct Case {
    const char* what;
    int error;
    long opens;  // temporary files made
    long links;  // names tried for the unnamed one
  } const cases[] = {
      {"a link refused", EPERM, 2, 1},
      {"a name taken", EEXIST, 1, 2},
  };
  for (const Case& c : cases) {
    PutFile(kCsv, "old\n");
    InjectFaults faults;
    faults.Fail("link export-temp", 1, c.error);
    std::string out = RunSession(MakeList({"1 A"}) + "8 1 0");
    EXPECT_EQ(out.find(Gbk("无法")), std::string::npos) << c.what << Utf8(out);
    EXPECT_EQ(GetFile(kCsv), R("1", "A")) << c.what;
    EXPECT_EQ(ListDir(), std::string(kCsv) + " ") << c.what;
    EXPECT_EQ(CountCalls(faults.calls, "open export-temp"), c.opens) << c.what;
    EXPECT_EQ(CountCalls(faults.calls, "link export-temp"), c.links) << c.what;
    // The name became the export's: nothing is removed by it afterwards,
    // which could be a file someone else made there since.
    EXPECT_EQ(CountCalls(faults.calls, "remove export-temp"), 0) << c.what;
  }
}

}  // namespace
