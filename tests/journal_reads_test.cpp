// What an append reads back from its journal is not always what it wrote
// there: a flash cell going bad on a USB stick, a FUSE driver that puts a
// write below a file's end somewhere else (fusefat).  This test program
// replaces the C library's read and pread, where the program's reads
// happen, and changes one byte of what they give back from a file whose
// name ends in "-journal": the append, and the completion of a killed one at
// the next start, then write none of it into the students file, and leave
// both files as they were.  So it is a program of its own.  Its last test
// is on fusefat itself, where it also answers the driver's refusal to
// change modes as exFAT's driver does (success, the mode unchanged), so
// that the appends there take exFAT's path through the journal; the
// program judges a new journal by the mode it got either way.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/mounts.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/survival.h"

namespace {

// The offset in the journal of the byte that reads give back changed, or -1.
long long flip_at = -1;
// How many reads gave it back changed: a case that met none tests nothing.
long flips = 0;
// Whether a refusal to change a file's mode or owner (ENOSYS) is answered
// with success, as exFAT's driver answers.
bool modes_as_on_exfat = false;

bool IsJournal(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target);
  constexpr char kEnd[] = "-journal";
  constexpr std::size_t kEndSize = sizeof kEnd - 1;
  return n >= static_cast<ssize_t>(kEndSize) &&
         std::memcmp(target + n - kEndSize, kEnd, kEndSize) == 0;
}

ssize_t Flipped(int fd, void* buf, ssize_t got, long long offset) {
  if (got > 0 && offset >= 0 && flip_at >= offset && flip_at < offset + got && IsJournal(fd)) {
    static_cast<unsigned char*>(buf)[flip_at - offset] ^= 0x01;
    ++flips;
  }
  return got;
}

ssize_t ReadAt(int fd, void* buf, size_t n, long long offset) {
  return Flipped(fd, buf, syscall(SYS_pread64, fd, buf, n, offset), offset);
}

}  // namespace

extern "C" {
ssize_t read(int fd, void* buf, size_t n) {
  const long long at = flip_at >= 0 ? lseek(fd, 0, SEEK_CUR) : -1;
  return Flipped(fd, buf, syscall(SYS_read, fd, buf, n), at);
}
ssize_t pread(int fd, void* buf, size_t n, off_t offset) { return ReadAt(fd, buf, n, offset); }
ssize_t pread64(int fd, void* buf, size_t n, off64_t offset) { return ReadAt(fd, buf, n, offset); }
// The checked forms that the hardened build calls where it knows a buffer's
// size.
ssize_t __read_chk(int fd, void* buf, size_t n, size_t) { return read(fd, buf, n); }
ssize_t __pread_chk(int fd, void* buf, size_t n, off_t offset, size_t) {
  return ReadAt(fd, buf, n, offset);
}
ssize_t __pread64_chk(int fd, void* buf, size_t n, off64_t offset, size_t) {
  return ReadAt(fd, buf, n, offset);
}

int fchmod(int fd, mode_t mode) noexcept {
  const long r = syscall(SYS_fchmod, fd, mode);
  return r != 0 && errno == ENOSYS && modes_as_on_exfat ? 0 : static_cast<int>(r);
}
int fchown(int fd, uid_t uid, gid_t gid) noexcept {
  const long r = syscall(SYS_fchown, fd, uid, gid);
  return r != 0 && errno == ENOSYS && modes_as_on_exfat ? 0 : static_cast<int>(r);
}
}

namespace {

class JournalReads : public InTempDir {
 protected:
  void TearDown() override {
    flip_at = -1;
    InTempDir::TearDown();
  }
};

// The journal: a header of 16 bytes (a mark, the old length), the rows, and
// a trailer of 32 (a mark, the rows' length, their sum, a check).
constexpr long long kRowsAt = 16;
constexpr long long kTrailer = 32;

const std::string kOld = Rows(1, 3);
// Rows in three pieces of the journal's copy (64 KiB each).
const std::string kList = TypedRecords(10, 3000, "");
const std::string kRows = Rows(10, 3000);

// The session, with the byte at journal offset `at` changed on every read.
std::string WithByteChanged(long long at, const std::string& session) {
  flips = 0;
  flip_at = at;
  const std::string out = RunSession(session);
  flip_at = -1;
  return out;
}

// An append whose rows come back changed from the journal, in the first
// piece copied, a later one, or the last byte: the students file stays as it
// was, and the next start, where nothing is changed, never writes the
// changed bytes either.
TEST_F(JournalReads, AnAppendWritesNothingThatCameBackChanged) {
  const long long rows = static_cast<long long>(kRows.size());
  const struct {
    const char* what;
    long long at;
  } bytes[] = {
      {"the first row's first byte", kRowsAt},
      {"a byte of the tenth row", kRowsAt + 44 * 9 + 3},
      {"a byte of the second piece", kRowsAt + 70000},
      {"the last row's line break", kRowsAt + rows - 1},
  };
  for (const auto& b : bytes) {
    PutFile(kTxt, kOld);
    std::remove(kJournal);
    WithByteChanged(b.at, kList + "8 2 0");
    ASSERT_GT(flips, 0) << b.what << ": no read of the journal met the byte";
    const std::string after = GetFile(kTxt).value_or("(none)");
    EXPECT_TRUE(after == kOld) << b.what << ": the students file now has " << after.size()
                               << " bytes, "
                               << (after == kOld + kRows ? "the rows" : "not the rows");
    RunSession("0");
    const std::string next = GetFile(kTxt).value_or("(none)");
    EXPECT_TRUE(next == kOld || next == kOld + kRows)
        << b.what << ": after the next start, a file of " << next.size() << " bytes";
  }
}

// A journal that a killed append left, committed, with none of its rows in
// the file or half of them: whatever byte of the header, the trailer's
// numbers or the rows comes back changed, the start leaves both files as
// they are, and the next start, where nothing is changed, completes the
// append.  The trailer's mark changed makes it a journal never committed,
// which the start removes when the file holds none of its rows: the file is
// whole, as before the append.
TEST_F(JournalReads, TheNextStartCompletesNothingThatCameBackChanged) {
  const std::string journal = CommittedJournal(kOld, kList);
  ASSERT_EQ(journal.size(), kRowsAt + kRows.size() + kTrailer);
  const long long half = static_cast<long long>(kRows.size() / 2);
  const long long trailer = kRowsAt + static_cast<long long>(kRows.size());
  const struct {
    const char* what;
    std::string file;
  } states[] = {
      {"none of the rows in the file", kOld},
      {"half of them", kOld + kRows.substr(0, static_cast<std::size_t>(half))},
  };
  const struct {
    const char* what;
    long long at;
  } bytes[] = {
      {"the header's mark", 0},          {"the old length", 8},
      {"the first row", kRowsAt + 5},    {"a row past the half", kRowsAt + half + 7},
      {"the last row", trailer - 3},     {"the trailer's mark", trailer},
      {"the rows' length", trailer + 8}, {"the rows' sum", trailer + 16},
      {"the check", trailer + 24},
  };
  for (const auto& s : states) {
    for (const auto& b : bytes) {
      const std::string what = std::string(s.what) + ", " + b.what + " changed";
      PutFile(kTxt, s.file);
      PutFile(kJournal, journal);
      WithByteChanged(b.at, "0");
      ASSERT_GT(flips, 0) << what << ": no read of the journal met the byte";
      const std::string after = GetFile(kTxt).value_or("(none)");
      EXPECT_TRUE(after == s.file)
          << what << ": the students file now has " << after.size() << " bytes";
      const std::optional<std::string> left = GetFile(kJournal);
      const bool never_committed = b.at == trailer && s.file == kOld;
      if (never_committed) {
        EXPECT_EQ(left, std::nullopt) << what;
        continue;
      }
      EXPECT_TRUE(left == journal)
          << what << ": the journal was " << (left.has_value() ? "changed" : "removed");
      RunSession("0");
      EXPECT_TRUE(GetFile(kTxt) == kOld + kRows) << what << ": not completed once read right";
      EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << what;
    }
  }
}

// On fusefat itself, whose writes below the end of a file are lost or land
// elsewhere: with its refusal to change modes answered as exFAT answers,
// an append of one row up to thousands leaves the old file or the old file
// with the rows, never other bytes.
TEST(OnFusefat, AnAppendWritesNothingButItsRows) {
  ClassFolder folder;
  std::string why;
  if (!folder.Enter(FileSystem::kFat, 32, &why)) GTEST_SKIP() << why;
  const struct {
    const char* what;
    std::string old;
    int first, last;
  } cases[] = {
      {"one row to a new file", "", 1, 1},
      {"one row after five", Rows(1, 5), 10, 10},
      {"3000 rows after five", Rows(1, 5), 10, 3010},
  };
  modes_as_on_exfat = true;
  for (const auto& c : cases) {
    std::remove(kTxt);
    std::remove(kJournal);
    PutFile(kTxt, c.old);
    ASSERT_TRUE(GetFile(kTxt) == c.old) << "the file system did not keep the test's own file";
    RunSession(TypedRecords(c.first, c.last, "8 2 0"));
    const std::string now = GetFile(kTxt).value_or("(none)");
    EXPECT_TRUE(now == c.old || now == c.old + Rows(c.first, c.last))
        << c.what << ": a file of " << now.size() << " bytes, neither old nor complete; after "
        << c.old.size() << " bytes: "
        << ::testing::PrintToString(now.substr(std::min(now.size(), c.old.size()), 48));
  }
  modes_as_on_exfat = false;
}

}  // namespace
