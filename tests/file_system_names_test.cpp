// Which file systems the person at the terminal is warned about, by the name
// the system's table of mounts gives them: those without a journal of their
// own as Linux's drivers write them, and FUSE but sshfs.  Mounting one of
// each takes root and a driver for each (filesystems_test.cpp does so for
// the FUSE ones); this test program instead replaces open, so that the
// table the program reads names the test's type for the test's directory.
// So it is a program of its own.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"

namespace {

// The type the table gives the test's directory; empty: the real table.
std::string shown_type;

int TableNaming(const char* type) {
  struct stat st;
  if (stat(".", &st) != 0) return -1;
  const std::string line = "1 0 " + std::to_string(major(st.st_dev)) + ":" +
                           std::to_string(minor(st.st_dev)) + " / / rw - " + type + " src rw\n";
  const int fd = memfd_create("mountinfo", MFD_CLOEXEC);
  if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    return -1;
  }
  return fd;
}

int Open(const char* path, int flags, mode_t mode) {
  if (!shown_type.empty() && std::strcmp(path, "/proc/self/mountinfo") == 0) {
    return TableNaming(shown_type.c_str());
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

}  // namespace

extern "C" {
int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return Open(path, flags, mode);
}
// The same call on a 64-bit system, under the name large-file code uses.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
// The checked form that the hardened build calls for a constant flag word.
int __open_2(const char* path, int flags) { return Open(path, flags, 0); }
int __open64_2(const char* path, int flags) { return Open(path, flags, 0); }
}

namespace {

class FileSystemNames : public InTempDir {
 protected:
  void TearDown() override {
    shown_type.clear();
    InTempDir::TearDown();
  }
};

// After an export, a line says the file system promises less, naming it,
// for the types that do; none for the others.  A FUSE type takes its
// server's name after "fuse.", which may be long: up to 63 bytes it is named
// whole, and one longer is never named cut off, so it is not named at all.
TEST_F(FileSystemNames, OnlyThoseThatPromiseLessAreToldOf) {
  const std::string long_fuse = "fuse." + std::string(58, 'l');    // 63 bytes
  const std::string longer_fuse = "fuse." + std::string(59, 'l');  // 64 bytes
  const std::string longest_fuse = "fuse." + std::string(250, 'l');
  struct Case {
    std::string type;
    bool told;
  } const cases[] = {
      {"vfat", true},        {"msdos", true},      {"fat", true},          {"exfat", true},
      {"ntfs", true},        {"ntfs3", true},      {"FAT", true},          {"FAT32", true},
      {"exFAT", true},       {"fuseblk", true},    {"fuse.fusefat", true}, {long_fuse, true},
      {"fuse.sshfs", false}, {"ext4", false},      {"tmpfs", false},       {"vfat2", false},
      {"fus", false},        {longer_fuse, false}, {longest_fuse, false},
  };
  for (const Case& c : cases) {
    shown_type = c.type;
    const AtTerminal got = RunSessionAtTerminal(MakeList({"1 A"}) + "8 1 0");
    shown_type.clear();
    const std::string told =
        Gbk("所在的" + c.type + "文件系统不能保证断电或直接拔出时改动完整，拔出前请先安全弹出\n");
    EXPECT_EQ(CountOf(got.status, told), c.told ? 1u : 0u) << c.type << Utf8(got.status);
    // Nor under another name, cut short.
    EXPECT_EQ(CountOf(got.status, Gbk("文件系统不能保证")), c.told ? 1u : 0u) << c.type;
    EXPECT_EQ(GetFile(kCsv), R("1", "A")) << c.type;
  }
}

}  // namespace
