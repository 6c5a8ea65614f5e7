// The operating-system layer on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "os/os.h"
#include "os/seam.h"

namespace os {
namespace {

// Asks the hook about a call; true when the call is to fail (errno set).
bool Injected(Call call, Role role, std::size_t* bytes = nullptr) {
  const int err = AskHook(call, role, bytes);
  if (err != 0) errno = err;
  return err != 0;
}

// Saves errno before a later system call can change it. The false it returns lets callers write
// `call == 0 || Fail()`, where the right side runs only after a failure.
bool Fail() {
  last_error = errno;
  return false;
}

int Descriptor(Stream s) {
  return s == Stream::kIn ? STDIN_FILENO : s == Stream::kOut ? STDOUT_FILENO : STDERR_FILENO;
}

// read(2), or pread(2) at `offset` when it is not negative, again when a
// signal interrupts it.
long ReadFrom(int fd, char* buf, std::size_t n, long long offset) {
  for (;;) {
    // A negative offset stands for "no offset": read(2) then moves the file position, while
    // pread(2) leaves it where it was.
    ssize_t r = offset < 0 ? ::read(fd, buf, n) : ::pread(fd, buf, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Fail();
    return r;
  }
}

// All `n` bytes to `fd`, each piece first shown to the fault hook as `call`
// on `role` (which may fail it or make it short).
bool WriteTo(int fd, const char* buf, std::size_t n, Call call, Role role) {
  while (n > 0) {
    // Set to all that is left on each turn, so a hook that shortens one piece does not limit the
    // next. With 10 bytes to write and a hook that allows 4, the following turn offers 6.
    std::size_t chunk = n;
    if (Injected(call, role, &chunk)) return false;
    ssize_t w = ::write(fd, buf, chunk);
    if (w < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno and would leave `n` unchanged, so the loop could turn
    // forever. EIO ends it with a reason.
    if (w == 0) errno = EIO;
    if (w <= 0) return Fail();
    buf += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// How many holds are open. `saved_mask` has a meaning only while this is above zero.
int held = 0;
sigset_t saved_mask;

}  // namespace

bool LastErrorIsUnsupported() {
  // Kernels and file systems without O_TMPFILE answer in all three ways.
  return last_error == EOPNOTSUPP || last_error == EISDIR || last_error == EINVAL;
}
bool LastErrorIsLink() { return last_error == ELOOP; }
bool LastErrorIsNameTooLong() { return last_error == ENAMETOOLONG; }

System ThisSystem() { return System::kPosix; }

// ---- Process ---------------------------------------------------------------

uint32_t UserId() { return ::geteuid(); }

uint64_t RandomWord() {
  uint64_t word = 0;
  if (::getrandom(&word, sizeof word, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof word)) {
    // Early in boot: unique enough with the exclusive creates that use it.
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    // Nanoseconds stay below 2^30, so shifted they fill bits 20 to 49. The seconds mix into the
    // low bits and the process number enters from bit 44, which keeps processes apart that read
    // the same time, as long as their numbers differ in the low 20 bits.
    word = (static_cast<uint64_t>(t.tv_nsec) << 20) ^ static_cast<uint64_t>(t.tv_sec) ^
           (static_cast<uint64_t>(::getpid()) << 44);
  }
  // The hook takes a pointer to size_t, so the number passes through one. Its return value is
  // dropped here: a draw can be replaced but not made to fail.
  std::size_t drawn = static_cast<std::size_t>(word);
  if (hook != nullptr) hook(Call::kRandom, Role::kName, &drawn);
  return drawn;
}

uint32_t CreationMask() {
  // The only way to read the mask sets it; one thread, so nobody sees the 077.
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

bool HostName(char* out, std::size_t cap) {
  if (cap == 0 || ::gethostname(out, cap) != 0) return Fail();
  out[cap - 1] = '\0';
  return true;
}

bool ProcessAlive(uint32_t pid) {
  // A number beyond pid_t's would reach kill as a negative one, which asks
  // after a whole group of processes (-1: every one) instead of a process.
  if (pid == 0 || pid > static_cast<uint32_t>(std::numeric_limits<pid_t>::max())) return false;
  // EPERM: it runs, as another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool UserName(uint32_t uid, char* out, std::size_t cap) {
  struct passwd entry;
  struct passwd* found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &entry, buf, sizeof buf, &found) != 0 || found == nullptr) return false;
  const std::size_t n = std::strlen(found->pw_name);
  if (n + 1 > cap) return false;
  std::memcpy(out, found->pw_name, n + 1);
  return true;
}

uint64_t Now() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

uint64_t StampUnitsPerSecond() { return 1000000000u; }

void Pause(unsigned ms) {
  timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  ::nanosleep(&t, nullptr);
}

// With SIGXFSZ and SIGPIPE ignored, a write over the size limit or to a pipe without a reader
// returns an error, which WriteTo reports as false.
void PrepareProcess() {
  // Ascending order matters: open takes the lowest free number, so by the time `fd` is looked at,
  // all those below it are in use.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is this one.
      if (::open("/dev/null", O_RDWR) < 0) ::_exit(1);
    }
  }
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

void HoldSignals() {
  // Only the outermost hold changes the mask. A nested one that saved it again would record the
  // four signals as blocked, and the last release would leave them so.
  if (held++ > 0) return;
  sigset_t block;
  sigemptyset(&block);
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) sigaddset(&block, s);
  ::sigprocmask(SIG_BLOCK, &block, &saved_mask);
}

void ReleaseSignals() {
  // Two holds need two releases: the first brings the count from 2 to 1 and returns, the second
  // restores the mask. A release without a hold does nothing.
  if (held == 0 || --held > 0) return;
  // A signal that came meanwhile is delivered here and takes its default
  // action, now that the files are consistent.
  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
}

void* AllocateAligned(std::size_t alignment, std::size_t bytes) {
  void* p = nullptr;
  // posix_memalign returns its error instead of setting errno, and it also refuses an alignment
  // smaller than a pointer. `p` is used only on success.
  return ::posix_memalign(&p, alignment, bytes) == 0 ? p : nullptr;
}

void ReleaseAligned(void* p) { std::free(p); }

#if defined(__SANITIZE_ADDRESS__)
// Until MarkUsed is called for the same bytes, instrumented code that touches them is reported, so
// that call has to come before the memory is used again.
void MarkUnused(void* p, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(p, bytes); }
void MarkUsed(void* p, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(p, bytes); }
#else
void MarkUnused(void*, std::size_t) {}
void MarkUsed(void*, std::size_t) {}
#endif

// The result is ignored because this is only advice: when the system declines, the memory works
// with ordinary pages.
void AdviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  ::madvise(p, bytes, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// ---- Console ---------------------------------------------------------------

long ReadStream(Stream s, char* buf, std::size_t n) { return ReadFrom(Descriptor(s), buf, n, -1); }

bool WriteStream(Stream s, const char* buf, std::size_t n) {
  const Role role = s == Stream::kErr ? Role::kStandardError : Role::kConsole;
  return WriteTo(Descriptor(s), buf, n, Call::kConsoleWrite, role);
}

bool IsTerminal(Stream s) { return ::isatty(Descriptor(s)) == 1; }

const char* LocaleCharset() {
  // nl_langinfo answers for the locale in force, so the user's has to be set first; a program
  // starts in the "C" locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return "";
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "";
}

Converter::~Converter() {
  if (handle_ != nullptr) iconv_close(static_cast<iconv_t>(handle_));
}

bool Converter::Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open's failure value is (iconv_t)-1.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;  // NOLINT(performance-no-int-to-ptr)
  handle_ = cd;
  return true;
}

Converter::Result Converter::Convert(const char* in, std::size_t n, std::size_t* used, char* out,
                                     std::size_t cap, std::size_t* made) {
  // iconv's signature wants a pointer to non-const text, though it only reads the input.
  char* src = const_cast<char*>(in);
  std::size_t src_left = n;
  char* dst = out;
  std::size_t dst_left = cap;
  std::size_t r = iconv(static_cast<iconv_t>(handle_), &src, &src_left, &dst, &dst_left);
  // Taken at once, since the three ways of stopping differ only in errno: E2BIG for a full output,
  // EINVAL for a cut character, and otherwise a character that cannot be converted.
  int err = errno;
  *used = n - src_left;
  *made = cap - dst_left;
  if (r != static_cast<std::size_t>(-1)) return Result::kDone;
  if (err == E2BIG) return Result::kFull;
  if (err == EINVAL) return Result::kIncomplete;
  return Result::kInvalid;
}

// ---- Files -----------------------------------------------------------------

File::~File() {
  // Closes without telling anyone of an error; a caller that must know whether closing worked
  // calls Close first.
  if (handle_ >= 0) ::close(handle_);
}

bool File::Open(const char* path, Mode mode, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  switch (mode) {
    case Mode::kRead:
      flags |= O_RDONLY;
      break;
    case Mode::kReadWrite:
      flags |= O_RDWR | O_APPEND;
      break;
    case Mode::kReadAppend:
      flags |= O_RDWR | O_CREAT | O_APPEND;
      break;
    case Mode::kWrite:
      flags |= O_WRONLY | O_CREAT;
      break;
    case Mode::kWriteExisting:
      flags |= O_WRONLY;
      break;
  }
  int fd = ::open(path, flags, 0666);
  if (fd < 0) return Fail();
  // Non-blocking was for the open only (a pipe with no writer); regular
  // files ignore it, and the rest is refused by the callers.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle_ = fd;
  return true;
}

bool File::Create(const char* path, uint32_t mode, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  // With O_EXCL a symbolic link fails as any other name would; O_NOFOLLOW
  // says the same once more.
  int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode & 0777));
  if (fd < 0) {
    // Some network file systems answer a name taken with a refusal of
    // their own (sshfs: EPERM): what the name holds says which it was.
    struct stat st;
    const int err = errno;
    errno = err != EEXIST && ::lstat(path, &st) == 0 ? EEXIST : err;
    return Fail();
  }
  handle_ = fd;
  return true;
}

bool File::CreateUnnamed(const char* dir, uint32_t mode, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
#ifdef O_TMPFILE
  // O_EXCL is left out on purpose: together with O_TMPFILE it would forbid giving the file a name
  // later, and LinkAs would fail.
  int fd = ::open(dir, O_RDWR | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
  if (fd < 0) return Fail();
  handle_ = fd;
  return true;
#else
  (void)dir;
  (void)mode;
  // The same error as from a file system that refuses, so LastErrorIsUnsupported holds and callers
  // need one fallback only.
  errno = EOPNOTSUPP;
  return Fail();
#endif
}

bool File::LinkAs(const char* path) {
  if (Injected(Call::kLink, role_)) return false;
  // Through /proc any user may link a file of their own; where /proc is
  // missing, AT_EMPTY_PATH does it for root.
  char self[64];
  // The text needs at most 26 bytes: 14 for the prefix, 11 for an int and the terminator.
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", handle_);
  // The /proc entry is itself a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open
  // file behind it. linkat never replaces an existing name.
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return true;
  // A taken name is a final answer. The second attempt could fail for lack of rights and hide this
  // reason behind another.
  if (errno == EEXIST) return Fail();
  return ::linkat(handle_, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0 || Fail();
}

bool File::RemoveWhenClosed(bool) {
  if (Injected(Call::kMark, role_)) return false;
  last_error = EOPNOTSUPP;
  return false;
}

bool File::OpenDirectory(const char* dir, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail();
  handle_ = fd;
  return true;
}

long File::Read(char* buf, std::size_t n) {
  // The hook may lower `n`, which the caller sees as a short read.
  if (Injected(Call::kRead, role_, &n)) return -1;
  return ReadFrom(handle_, buf, n, -1);
}

long File::ReadAt(char* buf, std::size_t n, uint64_t offset) {
  if (Injected(Call::kRead, role_, &n)) return -1;
  // The offset has to fit a signed 64-bit number, since ReadFrom takes a negative one to mean the
  // current position.
  return ReadFrom(handle_, buf, n, static_cast<long long>(offset));
}

bool File::WriteAll(const char* buf, std::size_t n) {
  // When this returns false, earlier pieces may already be in the file.
  return WriteTo(handle_, buf, n, Call::kWrite, role_);
}

bool File::Sync() {
  if (Injected(Call::kSync, role_)) return false;
  // A file system that cannot sync a file counts as done, as for a
  // directory: what it can promise is told elsewhere.
  return ::fsync(handle_) == 0 || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS ||
         Fail();
}

// Covers the whole file, but waits for nothing and reports nothing, so it does not replace Sync.
void File::StartWriteback() {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool File::Truncate(uint64_t length) {
  if (Injected(Call::kTruncate, role_)) return false;
  // The file position does not move with the length; a caller that goes on writing from the start
  // has to Seek.
  return ::ftruncate(handle_, static_cast<off_t>(length)) == 0 || Fail();
}

bool File::Seek(uint64_t offset) {
  if (Injected(Call::kSeek, role_)) return false;
  return ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) >= 0 || Fail();
}

namespace {
void Fill(const struct stat& st, Info* info) {
  info->regular = S_ISREG(st.st_mode);
  info->link = S_ISLNK(st.st_mode);
  info->size = static_cast<uint64_t>(st.st_size);
  info->mode = st.st_mode & 07777;
  info->uid = st.st_uid;
  info->gid = st.st_gid;
  info->links = st.st_nlink;
  info->device = st.st_dev;
  info->inode = st.st_ino;
  auto ns = [](const struct timespec& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
  };
  info->modified = ns(st.st_mtim);
  info->changed = ns(st.st_ctim);
}
}  // namespace

void File::Refresh() {
  if (Injected(Call::kRefresh, role_)) return;
  // A descriptor opened anew makes a FUSE file system (sshfs) fetch the
  // file's attributes from its server, and a forced statx passes them to
  // the kernel, which then holds the file's true size for every descriptor.
  struct statx sx;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", handle_);
  const int again = ::open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (again >= 0) {
    ::statx(again, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &sx);
    ::close(again);
  }
  ::statx(handle_, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &sx);
}

bool File::GetInfo(Info* info) {
  if (Injected(Call::kInfo, role_)) return false;
  struct stat st;
  if (::fstat(handle_, &st) != 0) return Fail();
  Fill(st, info);
  return true;
}

bool File::SetOwner(uint32_t uid, uint32_t gid) {
  if (Injected(Call::kSetOwner, role_)) return false;
  return ::fchown(handle_, uid, gid) == 0 || Fail();
}

bool File::SetMode(uint32_t mode) {
  if (Injected(Call::kSetMode, role_)) return false;
  return ::fchmod(handle_, mode & 0777) == 0 || Fail();
}

bool File::Lock(bool wait) {
  if (Injected(Call::kLock, role_)) return false;
  for (;;) {
    // The lock belongs to the open file, so closing it releases the lock. A signal during the wait
    // only starts the wait again.
    if (::flock(handle_, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (errno != EINTR) return Fail();
  }
}

bool File::Close() {
  if (handle_ < 0) return true;
  int r = ::close(handle_);
  // Cleared whatever close returned, so that neither a second Close nor the destructor closes a
  // number that may by then belong to another file. The hook is asked afterwards, so an injected
  // failure leaks no descriptor.
  handle_ = -1;
  if (Injected(Call::kClose, role_)) return false;
  return r == 0 || Fail();
}

// ---- Paths -----------------------------------------------------------------

bool IsPathSeparator(char c) { return c == '/'; }

long ReadLink(const char* path, char* out, std::size_t cap, Role role) {
  if (Injected(Call::kReadLink, role)) return -1;
  // No room for even the terminating zero: too long, as on Windows.
  if (cap == 0) {
    last_error = ENAMETOOLONG;
    return -1;
  }
  const ssize_t n = ::readlink(path, out, cap - 1);
  if (n < 0) return Fail(), -1;
  // A target that fills the buffer may have been cut off.
  if (static_cast<std::size_t>(n) == cap - 1) {
    last_error = ENAMETOOLONG;
    return -1;
  }
  out[n] = '\0';
  return n;
}

bool IsAbsolute(const char* path) { return path[0] == '/'; }

bool FullPath(const char* path, char* out, std::size_t cap) {
  if (Injected(Call::kStat, Role::kShown)) return false;
  const char* base = BaseNameOf(path);
  const bool names_directory =
      base[0] == '\0' || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0;
  // The full path of the directory, and the last name as it is: a link is
  // named as itself, not as the file it leads to.
  char full[4096];
  char dir[4096];
  const std::size_t base_len = std::strlen(base);
  std::size_t len = 0;
  if (names_directory ? ::realpath(path, full) != nullptr
                      : DirectoryOf(path, dir, sizeof dir) && ::realpath(dir, full) != nullptr &&
                            (len = std::strlen(full)) + 1 + base_len + 1 <= sizeof full) {
    if (!names_directory) {
      if (len > 1) full[len++] = '/';
      std::memcpy(full + len, base, base_len + 1);
    }
  } else if (std::strlen(path) + 1 <= sizeof full) {
    std::memcpy(full, path, std::strlen(path) + 1);
  } else {
    return false;
  }
  const std::size_t n = std::strlen(full);
  if (n + 1 > cap) return false;
  std::memcpy(out, full, n + 1);
  return true;
}

const char* PathCharset() { return LocaleCharset(); }

bool FileSystemOf(const char* path, char* out, std::size_t cap) {
  if (Injected(Call::kStat, Role::kShown)) return false;
  struct stat st;
  if (::stat(path, &st) != 0) return Fail();
  // The mount whose device is the file's, in the system's table of mounts:
  // "id parent major:minor root point options... - type source options".
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail();
  char device[32];
  const int device_len =
      std::snprintf(device, sizeof device, "%u:%u ", ::major(st.st_dev), ::minor(st.st_dev));
  char buf[1 << 16];
  std::size_t have = 0;
  bool found = false;
  for (;;) {
    const ssize_t n = ::read(fd, buf + have, sizeof buf - 1 - have);
    if (n > 0) have += static_cast<std::size_t>(n);
    buf[have] = '\0';
    char* end = std::strrchr(buf, '\n');
    if (end == nullptr) {
      if (n <= 0 || have == sizeof buf - 1) break;
      continue;
    }
    *end = '\0';
    for (char* line = buf; line != nullptr && !found;) {
      char* next = std::strchr(line, '\n');
      if (next != nullptr) *next++ = '\0';
      const char* type = std::strstr(line, " - ");
      // The third field.
      const char* field = std::strchr(line, ' ');
      if (field != nullptr) field = std::strchr(field + 1, ' ');
      if (field != nullptr &&
          std::strncmp(field + 1, device, static_cast<std::size_t>(device_len)) == 0 &&
          type != nullptr) {
        type += 3;
        const std::size_t len = std::strcspn(type, " ");
        if (len + 1 <= cap) {
          std::memcpy(out, type, len);
          out[len] = '\0';
          found = true;
        }
      }
      line = next;
    }
    const std::size_t used = static_cast<std::size_t>(end + 1 - buf);
    std::memmove(buf, end + 1, have - used);
    have -= used;
    if (found || n <= 0) break;
  }
  ::close(fd);
  return found;
}

bool Stat(const char* path, Info* info, Role role) {
  if (Injected(Call::kStat, role)) return false;
  struct stat st;
  if (::stat(path, &st) != 0) return Fail();
  Fill(st, info);
  return true;
}

bool StatNoFollow(const char* path, Info* info, Role role) {
  if (Injected(Call::kStat, role)) return false;
  struct stat st;
  if (::lstat(path, &st) != 0) return Fail();
  Fill(st, info);
  return true;
}

bool Exists(const char* path, Role role) {
  if (Injected(Call::kStat, role)) return false;
  struct stat st;
  return ::lstat(path, &st) == 0;
}

bool CanWrite(const char* path, Role role) {
  if (Injected(Call::kStat, role)) return false;
  return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 || Fail();
}

bool Remove(const char* path, Role role) {
  if (Injected(Call::kRemove, role)) return false;
  return ::unlink(path) == 0 || Fail();
}

bool Replace(const char* from, const char* to, Role role) {
  if (Injected(Call::kReplace, role)) return false;
  // rename swaps the name atomically, so others see the old file or the new one; both paths must
  // be on the same file system.
  return ::rename(from, to) == 0 || Fail();
}

bool SyncDirectory(const char* dir) {
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail();
  // When the hook fails the call, fsync is skipped and errno holds the hook's number, which the
  // next line judges as it would the system's.
  bool ok = !Injected(Call::kSyncDir, Role::kDirectory) && ::fsync(fd) == 0;
  ok = ok || errno == EINVAL;  // some file systems cannot sync a directory
  // Saved before the close below, which could change errno.
  if (!ok) Fail();
  ::close(fd);
  return ok;
}

bool ListDirectory(const char* dir, void (*each)(void* context, const char* name), void* context,
                   Role role) {
  if (Injected(Call::kList, role)) return false;
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail();
  // getdents64 reads into our own buffer: no allocation, unlike opendir.
  alignas(8) char buf[8192];
  bool ok = true;
  for (;;) {
    ssize_t n = ::getdents64(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0 || Fail();
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      const char* name = e->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) each(context, name);
      at += e->d_reclen;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace os
