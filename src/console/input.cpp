#include "console/input.h"

#include <unistd.h>

#include <cerrno>

namespace {
constexpr std::size_t kChunk = 1 << 16;
}

Input::Input(int fd, std::function<void()> before_fetch)
    : fd_(fd), before_fetch_(std::move(before_fetch)) {}

Input::Input(std::string_view text) : fd_(-1), buf_(text), end_(text.size()), ended_(true) {}

int Input::PeekSlow(std::size_t ahead) {
  while (pos_ + ahead >= end_) {
    if (ended_ || !Fetch()) return -1;
  }
  return static_cast<unsigned char>(buf_[pos_ + ahead]);
}

bool Input::Fetch() {
  if (fd_ < 0) {
    ended_ = true;
    return false;
  }
  // Drop what has been taken, so the buffer holds only look-ahead.
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (before_fetch_) before_fetch_();
  buf_.resize(end_ + kChunk);
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data() + end_, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      buf_.resize(end_);
      ended_ = true;
      failed_ = n < 0;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    buf_.resize(end_);
    return true;
  }
}
