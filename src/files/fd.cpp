#include "files/fd.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

Fd::~Fd() { Close(); }

bool Fd::Close() {
  if (fd_ < 0) return true;
  int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

bool WriteAll(int fd, const char* data, std::size_t n) {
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
