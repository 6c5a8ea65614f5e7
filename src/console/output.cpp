#include "console/output.h"

#include <unistd.h>

#include <cerrno>

Output::Output(int fd) : fd_(fd) { buf_.reserve(kCapacity); }

Output::Output() : fd_(-1) {}

Output::~Output() { Flush(); }

void Output::Write(std::string_view bytes) {
  if (buf_.size() + bytes.size() > kCapacity) Flush();
  if (bytes.size() >= kCapacity && fd_ >= 0) {
    buf_.append(bytes);
    Flush();
    return;
  }
  buf_.append(bytes);
}

void Output::Flush() {
  if (buf_.empty()) return;
  if (fd_ < 0) {
    memory_.append(buf_);
    buf_.clear();
    return;
  }
  std::size_t done = 0;
  while (done < buf_.size()) {
    ++write_calls_;
    ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  buf_.clear();
}

const std::string& Output::collected() {
  Flush();
  return memory_;
}
