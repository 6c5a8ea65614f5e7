// The POSIX system layer's own promises (os.h), where the sessions seldom
// reach them: the edges of its buffers, the reason a failed call leaves
// behind, and the units of the file stamps.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "os/os.h"
#include "support/files.h"
#include "support/process.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;

class OsCalls : public InTempDir {
 protected:
  // Leaves a last error that is none of those the tests look for, so that
  // one they see was left by the call they made.
  static void LeaveAnotherError() {
    PutFile("plain", "x");
    os::Info info;
    ASSERT_FALSE(os::Stat("plain/below", &info, os::Role::kStudents));
    ASSERT_EQ(os::LastError(), ENOTDIR);
  }
};

// The directory part fits only with its terminating zero; a buffer one byte
// short is refused and not written past.
TEST_F(OsCalls, TheDirectoryOfAPathFitsWithItsTerminatingZero) {
  struct {
    const char* path;
    const char* dir;
  } const cases[] = {{"abc/def", "abc"}, {"/x", "/"}, {"name", "."}, {"a/b/c", "a/b"}};
  for (const auto& c : cases) {
    const std::size_t need = std::strlen(c.dir) + 1;
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_FALSE(os::DirectoryOf(c.path, out, need - 1)) << c.path;
    EXPECT_EQ(std::string(out, need), std::string(need, '#')) << c.path;
    ASSERT_TRUE(os::DirectoryOf(c.path, out, need)) << c.path;
    EXPECT_STREQ(out, c.dir) << c.path;
    EXPECT_EQ(out[need], '#') << c.path;
  }
}

// A link's target is given whole or not at all: one that fills the buffer
// may have been cut off, so it is refused as too long.
TEST_F(OsCalls, ALinksTargetIsGivenWholeOrRefusedAsTooLong) {
  constexpr std::size_t kCap = 16;
  for (std::size_t length : {std::size_t{1}, kCap - 2, kCap - 1, kCap, kCap + 20}) {
    const std::string target(length, 't');
    fs::remove("link");
    fs::create_symlink(target, "link");
    char out[kCap + 8];
    std::memset(out, '#', sizeof out);
    const long n = os::ReadLink("link", out, kCap, os::Role::kName);
    if (length + 1 < kCap) {
      EXPECT_EQ(n, static_cast<long>(length));
      EXPECT_EQ(std::string(out), target);
    } else {
      EXPECT_EQ(n, -1) << length;
      EXPECT_EQ(os::LastError(), ENAMETOOLONG) << length;
    }
    EXPECT_EQ(out[kCap], '#') << length;
  }
}

// A path whose last name is "." or ".." names a directory: its full path is
// that directory's, not the name appended to the one it is in.
TEST_F(OsCalls, TheFullPathOfADirectoryNameIsTheDirectorys) {
  const std::string top = fs::canonical(".").string();
  const std::string parent = fs::canonical("..").string();
  fs::create_directories("sub/deeper");
  struct {
    const char* path;
    std::string full;
  } const cases[] = {
      {"sub/..", top},
      {"..", parent},
      {"sub/deeper/..", top + "/sub"},
      {"sub/.", top + "/sub"},
      {".", top},
      {"sub/", top + "/sub"},
      {"sub/name", top + "/sub/name"},
      {"name", top + "/name"},
  };
  for (const auto& c : cases) {
    char out[4096];
    ASSERT_TRUE(os::FullPath(c.path, out, sizeof out)) << c.path;
    EXPECT_EQ(std::string(out), c.full) << c.path;
  }
}

// The kind of file system fits a buffer with just room for it and its zero;
// a path not there leaves its reason.
TEST_F(OsCalls, TheFileSystemsNameFitsABufferJustLargeEnough) {
  char name[256];
  ASSERT_TRUE(os::FileSystemOf(".", name, sizeof name));
  const std::string kind = name;
  ASSERT_FALSE(kind.empty());
  char exact[256];
  ASSERT_TRUE(os::FileSystemOf(".", exact, kind.size() + 1));
  EXPECT_EQ(std::string(exact), kind);
  EXPECT_FALSE(os::FileSystemOf(".", exact, kind.size()));

  LeaveAnotherError();
  EXPECT_FALSE(os::FileSystemOf("gone", name, sizeof name));
  EXPECT_TRUE(os::LastErrorIsMissing()) << os::LastError();
}

// Listing gives every name but "." and ".."; a directory not there fails
// and says so.
TEST_F(OsCalls, ListingADirectoryNotThereFailsWithItsReason) {
  fs::create_directories("dir/inner");
  PutFile("dir/a", "");
  PutFile("dir/b", "");
  std::vector<std::string> names;
  ASSERT_TRUE(os::ListDirectory(
      "dir",
      [](void* context, const char* name) {
        static_cast<std::vector<std::string>*>(context)->push_back(name);
      },
      &names, os::Role::kDirectory));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "inner"}));

  LeaveAnotherError();
  names.clear();
  EXPECT_FALSE(os::ListDirectory(
      "gone",
      [](void* context, const char* name) {
        static_cast<std::vector<std::string>*>(context)->push_back(name);
      },
      &names, os::Role::kDirectory));
  EXPECT_TRUE(os::LastErrorIsMissing()) << os::LastError();
  EXPECT_TRUE(names.empty());
}

// Lists the descriptors of a child process, which is ended and reaped at
// the first name: what the listing returned, and whether its reason was a
// directory gone.
std::string ListTheDescriptorsOfAProcessThatEnds() {
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  if (child < 0) return "(no fork)";
  const std::string dir = "/proc/" + std::to_string(child) + "/fd";
  pid_t running = child;
  const bool listed = os::ListDirectory(
      dir.c_str(),
      [](void* context, const char*) {
        pid_t* p = static_cast<pid_t*>(context);
        if (*p == 0) return;
        kill(*p, SIGKILL);
        waitpid(*p, nullptr, 0);
        *p = 0;
      },
      &running, os::Role::kDirectory);
  if (running != 0) return "(no names)";
  return std::string(listed ? "listed" : "failed") + (os::LastErrorIsMissing() ? ", missing" : "");
}

// A directory that fails while it is being read (that of a process which
// ended meanwhile) ends the listing with false and its reason, rather than
// being read again for ever.  The listing runs in a child with an alarm, so
// that one that never ends fails the test instead of hanging it.
TEST_F(OsCalls, ADirectoryThatFailsWhileBeingReadEndsTheListing) {
  EXPECT_EQ(InChild([] { alarm(10); }, ListTheDescriptorsOfAProcessThatEnds), "failed, missing");
}

// A write the device refuses leaves the device's own reason: a full disk
// is told from an input/output error.
TEST_F(OsCalls, AFailedWriteLeavesTheSystemsReason) {
  os::File full;
  ASSERT_TRUE(full.Open("/dev/full", os::Mode::kWrite, os::Role::kExport));
  EXPECT_FALSE(full.WriteAll("row\n", 4));
  EXPECT_EQ(os::LastError(), ENOSPC);
}

// The stamps count nanoseconds since 1970, as Now() does, whole seconds and
// parts alike.
TEST_F(OsCalls, TheStampsCountTheClockOfNow) {
  PutFile("stamped", "x");
  struct {
    time_t seconds;
    long nanoseconds;
  } const cases[] = {{0, 0}, {1, 0}, {1234567890, 5}, {1767225600, 999999999}, {4102444800, 1}};
  for (const auto& c : cases) {
    const struct timespec times[2] = {{c.seconds, c.nanoseconds}, {c.seconds, c.nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, "stamped", times, 0), 0);
    os::Info info;
    ASSERT_TRUE(os::Stat("stamped", &info, os::Role::kStudents));
    EXPECT_EQ(info.modified, static_cast<uint64_t>(c.seconds) * os::StampUnitsPerSecond() +
                                 static_cast<uint64_t>(c.nanoseconds))
        << c.seconds;
  }
  // Just written: its change stamp is now, on the clock of Now().
  PutFile("fresh", "x");
  os::Info info;
  ASSERT_TRUE(os::Stat("fresh", &info, os::Role::kStudents));
  const uint64_t now = os::Now();
  const uint64_t apart = now > info.changed ? now - info.changed : info.changed - now;
  EXPECT_LT(apart, os::StampUnitsPerSecond() / 2);
}

}  // namespace
