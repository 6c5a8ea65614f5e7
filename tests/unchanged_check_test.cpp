// The quick check that the students file is unchanged since the load.  On a
// clock that never ticks every time a file reports is the same, as for
// writes within one tick of a coarse clock, or within the second of a file
// system that keeps whole seconds; on the real clock the change time tells
// a change when all else was put back.  This test program
// replaces fstat, where the program learns the times, so it runs alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/faults.h"
#include "support/files.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/turns.h"

namespace {
bool frozen = false;
bool ahead = false;  // stamps an hour ahead of the clock, as a server's may be
// Stamps of this whole second, as a file system that keeps no parts of a
// second gives them (0: the real ones).
time_t whole_second = 0;
// Stamps set against the load's time (the lock file's newest stamp), for
// bounds a real clock cannot hit: given it in nanoseconds, gives the
// modification and change times.  Worked out at the first look once the lock
// file is there, then kept, as a file's stamps stay until it changes.
struct Stamps {
  long long modified, changed;
};
Stamps (*against_load)(long long load) = nullptr;
std::optional<Stamps> pinned;

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
timespec Timespec(long long ns) { return timespec{ns / 1000000000LL, ns % 1000000000LL}; }

bool IsStudentsFile(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  const std::string name(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  const std::string students = "/Student_information.txt";
  return name.size() >= students.size() &&
         name.compare(name.size() - students.size(), students.size(), students) == 0;
}
}  // namespace

extern "C" int fstat(int fd, struct stat* st) noexcept {
  const int r = fstatat(fd, "", st, AT_EMPTY_PATH);
  if (r == 0 && frozen) st->st_mtim = st->st_ctim = timespec{1, 0};
  // The students file only: the lock file beside it, whose stamps tell the
  // load's time, is this computer's.
  if (r == 0 && ahead && IsStudentsFile(fd)) {
    st->st_mtim = st->st_ctim = timespec{time(nullptr) + 3600, 0};
  }
  if (r == 0 && whole_second != 0 && IsStudentsFile(fd)) {
    st->st_mtim = st->st_ctim = timespec{whole_second, 0};
  }
  if (r == 0 && against_load != nullptr && IsStudentsFile(fd)) {
    struct stat lock;
    if (!pinned && fstatat(AT_FDCWD, "Student_information.txt-lock", &lock, 0) == 0) {
      pinned = against_load(std::max(Nanoseconds(lock.st_mtim), Nanoseconds(lock.st_ctim)));
    }
    if (pinned) {
      st->st_mtim = Timespec(pinned->modified);
      st->st_ctim = Timespec(pinned->changed);
    }
  }
  return r;
}

namespace {

class UnchangedCheck : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    frozen = true;
  }
  void TearDown() override {
    frozen = false;
    InTempDir::TearDown();
  }
};

// Loaded, then 7 inserted in front of the list, then appended.  On a clock
// that never ticks, a file is never older than the load by more than the
// stamps' resolution: the stamps cannot tell a change made after the load
// from the load's own, and the file is read again every time, so that the
// append sees what another program wrote, of any size, as git compares the
// content of an entry that is racily clean.
TEST_F(UnchangedCheck, OnAClockThatNeverTicksTheFileIsAlwaysReadAgain) {
  const std::string loaded = Row(1, "X") + Row(5, "Y");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool reads_again;
    std::string file_after;
  };
  const Case cases[] = {
      {"unchanged", nullptr, true, loaded + Row(7, "N")},
      {"another program appended 7", [&] { PutFile(kTxt, loaded + Row(7, "Other")); }, true,
       loaded + Row(7, "Other")},
      {"cut back to its first row", [&] { PutFile(kTxt, Row(1, "X")); }, true,
       Row(1, "X") + Row(7, "N") + Row(5, "Y")},
      // What the stamps alone cannot see, as for rsync.
      {"rewritten in place to the same size, 5 now 6",
       [&] { PutFile(kTxt, Row(1, "X") + Row(6, "Y")); }, true,
       Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y")},
      {"replaced by a file of the same size, 5 now 6",
       [&] {
         PutFile("replacement", Row(1, "X") + Row(6, "Y"));
         std::filesystem::rename("replacement", kTxt);
       },
       true, Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y")},
  };
  for (const Case& c : cases) {
    const AfterAppend got = AppendAfterLoad(loaded, c.change);
    EXPECT_EQ(got.file, c.file_after) << c.what;
    // Without reading it again, the append reads only the file's last byte.
    EXPECT_EQ(got.read_again, c.reads_again) << c.what;
  }
}

// A file whose stamps are later than the load (a network share whose
// server's clock is ahead of this computer's) cannot be told unchanged by
// them: the append reads it again, and sees another program's rewrite.
class UnchangedCheckAheadOfTheClock : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    ahead = true;
  }
  void TearDown() override {
    ahead = false;
    InTempDir::TearDown();
  }
};

TEST_F(UnchangedCheckAheadOfTheClock, AFileStampedLaterThanTheLoadIsReadAgain) {
  const AfterAppend got =
      AppendAfterLoad(Row(1, "X") + Row(5, "Y"), [] { PutFile(kTxt, Row(1, "X") + Row(6, "Y")); });
  EXPECT_EQ(got.file, Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y"));
  EXPECT_TRUE(got.read_again);
}

// Stamps of whole seconds (FAT's, or those of a file system that keeps no
// more) cannot tell a change made within two seconds of the load from the
// load's own, however far the load came after the last write within that
// second: the append reads the file again, and sees another program's
// rewrite to the same size.
class UnchangedCheckInWholeSeconds : public InTempDir {
 protected:
  void TearDown() override {
    whole_second = 0;
    InTempDir::TearDown();
  }
};

TEST_F(UnchangedCheckInWholeSeconds, AFileStampedWithinTwoSecondsOfTheLoadIsReadAgain) {
  whole_second = time(nullptr);
  // The load comes well past a coarse clock's tick after the stamp.
  usleep(30000);
  const AfterAppend got =
      AppendAfterLoad(Row(1, "X") + Row(5, "Y"), [] { PutFile(kTxt, Row(1, "X") + Row(6, "Y")); });
  EXPECT_EQ(got.file, Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y"));
  EXPECT_TRUE(got.read_again);
}

// Between one and two seconds before the load is within those two seconds
// still.
TEST_F(UnchangedCheckInWholeSeconds, AFileStampedTheSecondBeforeTheLoadIsReadAgain) {
  // Early in a second, so that the load comes well within the next one.
  timespec now;
  do {
    usleep(10000);
    clock_gettime(CLOCK_REALTIME, &now);
  } while (now.tv_nsec > 500000000);
  whole_second = now.tv_sec - 1;
  const AfterAppend got =
      AppendAfterLoad(Row(1, "X") + Row(5, "Y"), [] { PutFile(kTxt, Row(1, "X") + Row(6, "Y")); });
  EXPECT_EQ(got.file, Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y"));
  EXPECT_TRUE(got.read_again);
}

// Stamps well before the load tell the file unchanged, but not when another
// file, of the same size and stamps, has taken its name: the append reads
// that one.
TEST_F(UnchangedCheckInWholeSeconds, AnotherFileOfTheSameSizeAndStampsAtTheNameIsReadAgain) {
  whole_second = time(nullptr) - 10;
  const AfterAppend got = AppendAfterLoad(Row(1, "X") + Row(5, "Y"), [] {
    PutFile("other", Row(1, "X") + Row(6, "Y"));
    ASSERT_EQ(rename("other", kTxt), 0);
  });
  EXPECT_EQ(got.file, Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y"));
  EXPECT_TRUE(got.read_again);
}

class UnchangedCheckOnTheRealClock : public InTempDir {};

// Rewritten in place to the same size and given back its modification time,
// the file still has a new change time, which no program can set: it is
// read again.
TEST_F(UnchangedCheckOnTheRealClock, AChangeTimeAloneTellsAChange) {
  const AfterAppend got = AppendAfterLoad(Row(1, "X") + Row(5, "Y"), [] {
    struct stat st;
    ASSERT_EQ(stat(kTxt, &st), 0);
    // Past the coarsest clock's tick since the load.
    usleep(25000);
    PutFile(kTxt, Row(1, "X") + Row(6, "Y"));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, kTxt, times, 0), 0);
  });
  EXPECT_EQ(got.file, Row(1, "X") + Row(6, "Y") + Row(7, "N") + Row(5, "Y"));
  EXPECT_TRUE(got.read_again);
}

// The numbers a load keeps are its session's: a session that never loaded
// the file reads it to append, though another session before it in the
// same process loaded it and nothing has changed it since.
TEST_F(UnchangedCheckOnTheRealClock, TheNumbersALoadKeptGoWithItsSession) {
  const std::string loaded = Row(1, "X") + Row(5, "Y");
  PutFile(kTxt, loaded);
  WaitPastTheStampsResolution();
  Turns load;
  load.turns = {{nullptr, "1 4 0\n"}};
  load.Run();
  InjectFaults faults;
  Turns typed;
  typed.turns = {{nullptr, "1 2\n7 N 1 20 80\n0\n"}, {[&] { faults.calls.clear(); }, "8 2 0\n"}};
  typed.Run();
  EXPECT_EQ(GetFile(kTxt), loaded + Row(7, "N"));
  EXPECT_GT(CountCalls(faults.calls, "read students", "write journal"), 1)
      << "the append took numbers kept by the session before";
}

// Stamps against the load's own time, to the nanosecond.  Within a coarse
// clock's tick of the load (20 ms, where stamps show parts of a second) a
// change cannot be told from the load: the newer of the two stamps counts,
// and a stamp of a whole second in only one of them is no file system that
// keeps whole seconds.
class UnchangedCheckAgainstTheLoad : public InTempDir {
 protected:
  void TearDown() override {
    against_load = nullptr;
    pinned.reset();
    InTempDir::TearDown();
  }
};

TEST_F(UnchangedCheckAgainstTheLoad, TheNewerStampWithinATickOfTheLoadIsReadAgain) {
  constexpr long long kMs = 1000000, kSecond = 1000 * kMs, kHour = 3600 * kSecond;
  struct Case {
    const char* what;
    Stamps (*stamps)(long long load);
    bool reads_again;
  };
  const Case cases[] = {
      {"at the load",
       [](long long l) {
         return Stamps{l, l};
       },
       true},
      {"a tick before the load",
       [](long long l) {
         return Stamps{l - 20 * kMs, l - 20 * kMs};
       },
       true},
      {"just over a tick before the load",
       [](long long l) {
         return Stamps{l - 20 * kMs - 1000, l - 20 * kMs - 1000};
       },
       false},
      {"modified an hour before, changed within the tick",
       [](long long l) {
         return Stamps{l - kHour, l - 5 * kMs};
       },
       true},
      {"changed an hour before, modified within the tick",
       [](long long l) {
         return Stamps{l - 5 * kMs, l - kHour};
       },
       true},
      {"modified at a whole second, changed 0.6 s before the load",
       [](long long l) {
         return Stamps{(l - 1200 * kMs) / kSecond * kSecond, l - 600 * kMs};
       },
       false},
      {"changed at a whole second, modified before it",
       [](long long l) {
         return Stamps{l - 1700 * kMs, (l - 600 * kMs) / kSecond * kSecond};
       },
       false},
  };
  const std::string loaded = Row(1, "X") + Row(5, "Y");
  for (const Case& c : cases) {
    against_load = c.stamps;
    pinned.reset();
    const AfterAppend got = AppendAfterLoad(loaded, nullptr);
    ASSERT_TRUE(pinned) << c.what << ": no lock file beside the students file";
    EXPECT_EQ(got.file, loaded + Row(7, "N")) << c.what;
    EXPECT_EQ(got.read_again, c.reads_again) << c.what;
  }
}

}  // namespace
