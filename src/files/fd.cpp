/*
 * Wraps POSIX descriptor calls so that each reports plain success or failure. The explicit calls,
 * unlike the destructor, pass through one shared counter that can make a chosen one fail. Rows
 * gather in a buffer, and Finish must come last, as destroying the writer drops what is still
 * pending.
 */
#include "files/fd.h"

#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <cstring>

namespace {

long operations = 0;
long fail_at = 0;  // value of `operations` to fail at; 0 = never

bool Injected() {
  ++operations;
  if (fail_at == 0 || operations != fail_at) return false;
  fail_at = 0;
  errno = EIO;
  return true;
}

}  // namespace

// With 5 operations counted, n = 2 sets fail_at to 7: the sixth passes, the seventh fails and
// resets it to 0.
void FailNthFileOperation(long n) { fail_at = n > 0 ? operations + n : 0; }

long FileOperations() { return operations; }

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool Fd::Close() {
  if (fd_ < 0) return true;
  int r = ::close(fd_);
  // Forgotten even when close fails, so the destructor never closes a reused number.
  fd_ = -1;
  return r == 0 && !Injected();
}

bool SyncFile(int fd) { return !Injected() && ::fsync(fd) == 0; }

bool TruncateFile(int fd, long long length) {
  return !Injected() && ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool RenameFile(const char* from, const char* to) { return !Injected() && ::rename(from, to) == 0; }

bool WriteAll(int fd, const char* data, std::size_t n) {
  // Counts once per call, however many short writes follow.
  if (Injected()) return false;
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool RowWriter::Add(const char* data, std::size_t n) {
  if (failed_) return false;
  if (used_ + n > kCapacity) {
    if (!Finish()) return false;
  }
  std::memcpy(buf_ + used_, data, n);
  used_ += n;
  return true;
}

bool RowWriter::Finish() {
  if (failed_) return false;
  if (used_ > 0) {
    wrote_any_ = true;
    failed_ = !WriteAll(fd_, buf_, used_);
    used_ = 0;
  }
  return !failed_;
}
