// A console over POSIX descriptors (pipes, files), for sessions that must
// meet real reads and writes.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/console.h"

// Source and sink for Console; the context is a pointer to the descriptor.
inline long ReadFd(void* fd, char* buf, std::size_t n) {
  for (;;) {
    ssize_t r = read(*static_cast<int*>(fd), buf, n);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}
inline bool WriteFd(void* fd, const char* buf, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(*static_cast<int*>(fd), buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// A Console reading `in` and writing `out`; the descriptors are not owned.
struct FdConsole {
  FdConsole(int in, int out) : in_fd(in), out_fd(out), io(ReadFd, &in_fd, WriteFd, &out_fd) {}
  int in_fd;
  int out_fd;
  Console io;
};
