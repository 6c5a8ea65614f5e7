// The POSIX system layer's own promises (os.h), where the sessions seldom
// reach them: the edges of its buffers, the reason a failed call leaves
// behind, and the units of the file stamps.
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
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
#include "support/faults.h"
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
  // No room even for the terminating zero: too long whatever the target.
  LeaveAnotherError();
  char none[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(os::ReadLink("link", none, 0, os::Role::kName), -1);
  EXPECT_EQ(os::LastError(), ENAMETOOLONG);
  EXPECT_EQ(std::string(none, sizeof none), "####");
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
      // In the root, whose own name already ends in the separator.
      {"/etc", "/etc"},
      {"/no-such-name", "/no-such-name"},
  };
  for (const auto& c : cases) {
    char out[4096];
    ASSERT_TRUE(os::FullPath(c.path, out, sizeof out)) << c.path;
    EXPECT_EQ(std::string(out), c.full) << c.path;
  }
}

// The full path fits only with its terminating zero; a buffer one byte
// short is refused and not written.
TEST_F(OsCalls, TheFullPathFitsWithItsTerminatingZero) {
  const std::string full = fs::canonical(".").string() + "/name";
  char out[4096];
  std::memset(out, '#', sizeof out);
  EXPECT_FALSE(os::FullPath("name", out, full.size()));
  EXPECT_EQ(std::string(out, full.size() + 1), std::string(full.size() + 1, '#'));
  ASSERT_TRUE(os::FullPath("name", out, full.size() + 1));
  EXPECT_EQ(std::string(out), full);
  EXPECT_EQ(out[full.size() + 1], '#');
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

  // A refused look at the file is a failure like any other, and names none.
  {
    InjectFaults faults;
    faults.Fail("stat shown", 1, EACCES);
    std::memset(exact, '#', sizeof exact);
    EXPECT_FALSE(os::FileSystemOf(".", exact, sizeof exact));
    EXPECT_EQ(os::LastError(), EACCES);
    EXPECT_EQ(exact[0], '#');
  }

  // With no descriptor left for the table of mounts, the reason is that.
  const std::string without_descriptors = InChild(
      [] {},
      [] {
        LeaveAnotherError();
        const int lowest = open("/dev/null", O_RDONLY);
        close(lowest);
        const rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("(no limit)");
        char got[256];
        const bool told = os::FileSystemOf(".", got, sizeof got);
        return std::string(told ? "told" : "not told") + ", " + std::strerror(os::LastError());
      });
  EXPECT_EQ(without_descriptors, std::string("not told, ") + std::strerror(EMFILE));
}

// Making a directory's names durable fails where the directory is not,
// with that as its reason.
TEST_F(OsCalls, SyncingADirectoryNotThereFailsWithItsReason) {
  fs::create_directory("dir");
  EXPECT_TRUE(os::SyncDirectory("dir"));
  LeaveAnotherError();
  EXPECT_FALSE(os::SyncDirectory("gone"));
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

// What a listing of "dir" gives in a child process whose descriptor 0 is
// free (the first one an open gets) or whose errno is left at EINTR by an
// earlier call: the names, sorted, or why not.  An alarm ends a listing
// that never does.
std::string ListInAChildWhere(bool stdin_closed, bool errno_eintr) {
  return InChild([] { alarm(10); },
                 [&] {
                   if (stdin_closed) close(0);
                   std::vector<std::string> names;
                   if (errno_eintr) errno = EINTR;
                   const bool listed = os::ListDirectory(
                       "dir",
                       [](void* context, const char* name) {
                         static_cast<std::vector<std::string>*>(context)->push_back(name);
                       },
                       &names, os::Role::kDirectory);
                   if (!listed) return std::string("(failed)");
                   std::sort(names.begin(), names.end());
                   std::string all;
                   for (const std::string& n : names) all += n + " ";
                   return all;
                 });
}

// A listing neither depends on which descriptor the directory gets nor on
// a reason some earlier call left behind.
TEST_F(OsCalls, ListingDependsOnNoDescriptorNumberNorEarlierError) {
  fs::create_directories("dir/inner");
  // Enough names for more than one reading of the directory.
  std::string want;
  for (int i = 0; i < 400; ++i) {
    const std::string name = "file-with-a-longish-name-" + std::to_string(1000 + i);
    PutFile("dir/" + name, "");
    want += name + " ";
  }
  want += "inner ";
  EXPECT_EQ(ListInAChildWhere(true, false), want);
  EXPECT_EQ(ListInAChildWhere(false, true), want);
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

// A process is alive while it runs: this one, and the first of the system;
// not one that has ended, nor numbers that name no single process (0 and
// those beyond pid_t, which kill takes for groups).
TEST_F(OsCalls, OnlyARunningProcessIsAlive) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  struct {
    uint32_t pid;
    bool alive;
  } const cases[] = {{static_cast<uint32_t>(getpid()), true},
                     {1, true},
                     {static_cast<uint32_t>(gone), false},
                     {0, false},
                     {0x80000000u, false},
                     {0xFFFFFFFFu, false}};
  for (const auto& c : cases) EXPECT_EQ(os::ProcessAlive(c.pid), c.alive) << c.pid;
}

// A user's name fits only with its terminating zero; a buffer one byte
// short is refused and not written, and a user without a name has none.
TEST_F(OsCalls, AUsersNameFitsWithItsTerminatingZero) {
  const passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  const std::string name = me->pw_name;
  char out[64];
  ASSERT_LT(name.size() + 2, sizeof out);
  std::memset(out, '#', sizeof out);
  EXPECT_FALSE(os::UserName(geteuid(), out, name.size()));
  EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#'));
  ASSERT_TRUE(os::UserName(geteuid(), out, name.size() + 1));
  EXPECT_EQ(std::string(out), name);
  EXPECT_EQ(std::string(out + name.size() + 1, sizeof out - name.size() - 1),
            std::string(sizeof out - name.size() - 1, '#'));
  uint32_t nameless = 0x7FFF0000u;
  while (getpwuid(nameless) != nullptr) ++nameless;
  EXPECT_FALSE(os::UserName(nameless, out, sizeof out));
}

// Two names of one file are one file (device and inode alike); a file of
// another file system is another, whichever way it is looked at.
TEST_F(OsCalls, AFilesIdentityIsItsDeviceAndInode) {
  PutFile("a", "x");
  ASSERT_EQ(link("a", "b"), 0);
  os::Info a, b, proc, opened;
  ASSERT_TRUE(os::Stat("a", &a, os::Role::kStudents));
  ASSERT_TRUE(os::StatNoFollow("b", &b, os::Role::kStudents));
  ASSERT_TRUE(os::Stat("/proc/self/status", &proc, os::Role::kStudents));
  os::File f;
  ASSERT_TRUE(f.Open("b", os::Mode::kRead, os::Role::kStudents));
  ASSERT_TRUE(f.GetInfo(&opened));
  EXPECT_EQ(a.device, b.device);
  EXPECT_EQ(a.inode, b.inode);
  EXPECT_EQ(opened.device, a.device);
  EXPECT_EQ(opened.inode, a.inode);
  EXPECT_NE(proc.device, a.device);
  EXPECT_EQ(a.links, 2u);
}

// A file that is not open has nothing to tell, and says why.
TEST_F(OsCalls, AFileNotOpenTellsNothingAndSaysWhy) {
  LeaveAnotherError();
  os::File none;
  os::Info info;
  EXPECT_FALSE(none.GetInfo(&info));
  EXPECT_EQ(os::LastError(), EBADF);
}

// Setting the permission bits says it succeeded, and sets them.
TEST_F(OsCalls, SettingTheModeSetsItAndSaysSo) {
  PutFile("plain", "x");
  os::File f;
  ASSERT_TRUE(f.Open("plain", os::Mode::kReadWrite, os::Role::kExportTemp));
  for (uint32_t mode : {0600u, 0640u, 0755u, 04644u}) {
    EXPECT_TRUE(f.SetMode(mode)) << std::oct << mode;
    struct stat st;
    ASSERT_EQ(stat("plain", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode & 0777) << std::oct << mode;
  }
}

// Asking the file system again leaves no descriptor behind, also where the
// one it opens for asking is descriptor 0.
TEST_F(OsCalls, AskingAgainForAFilesAttributesLeavesNoDescriptor) {
  PutFile("plain", "x");
  const std::string left =
      InChild([] {},
              [] {
                os::File f;
                if (!f.Open("plain", os::Mode::kRead, os::Role::kStudents))
                  return std::string("(no open)");
                close(0);
                f.Refresh();
                return std::string(fcntl(0, F_GETFD) == -1 ? "0 free" : "0 taken");
              });
  EXPECT_EQ(left, "0 free");
}

// Each of standard output and standard error is its own role to the fault
// seam: a fault named for one fails it and leaves the other.
TEST_F(OsCalls, StandardOutputAndErrorEachMeetTheirOwnFaults) {
  for (const char* failing : {"write console", "write stderr"}) {
    const std::string got = InChild(
        [] {
          const int sink = open("/dev/null", O_WRONLY);
          dup2(sink, 1);
          dup2(sink, 2);
        },
        [failing] {
          InjectFaults faults;
          faults.Fail(failing, 1, ENOSPC);
          const bool out = os::WriteStream(os::Stream::kOut, "out", 3);
          const bool err = os::WriteStream(os::Stream::kErr, "err", 3);
          return std::string(out ? "out " : "") + (err ? "err" : "");
        });
    EXPECT_EQ(got, std::string(failing) == "write console" ? "err" : "out ") << failing;
  }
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
