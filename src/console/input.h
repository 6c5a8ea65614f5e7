// A byte stream with look-ahead, over a file descriptor or a fixed text.
//
// Readers look at bytes with Peek and take them with Advance; nothing is taken
// until Advance says so, which gives formatted reading its rule that whatever
// follows an item stays for the next read.  Bytes are fetched in chunks; a
// hook runs before each fetch from the descriptor (the console flushes its
// output there).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class Input {
 public:
  // Reads `fd` (not owned).  `before_fetch` may be empty.
  Input(int fd, std::function<void()> before_fetch);
  // Reads the bytes of `text` and then ends.
  explicit Input(std::string_view text);

  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The byte `ahead` places after the current one, as 0..255, or -1 when the
  // input ends first.  May block on the descriptor.
  int Peek(std::size_t ahead = 0) {
    if (pos_ + ahead < end_) return static_cast<unsigned char>(buf_[pos_ + ahead]);
    return PeekSlow(ahead);
  }
  // Takes `n` bytes that Peek has shown.
  void Advance(std::size_t n = 1) { pos_ += n; }

  // The bytes fetched and not yet taken, for readers that scan many at once;
  // empty does not mean the input has ended (Peek fetches more).
  std::string_view Buffered() const { return std::string_view(buf_).substr(pos_, end_ - pos_); }

  // True when the input ended because reading the descriptor failed.
  bool failed() const { return failed_; }

  // Line breaks taken so far by the white-space readers (reader.h), for
  // messages that name a line.
  long line_breaks = 0;

 private:
  int PeekSlow(std::size_t ahead);
  bool Fetch();

  int fd_;
  std::function<void()> before_fetch_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};
