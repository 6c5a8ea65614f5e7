// Buffered output to a file descriptor or to memory.
//
// Bytes collect in a buffer and leave in one write when the buffer is full or
// Flush is called.  The console flushes before every read of its input, so a
// piped session costs few write calls while a person at a terminal still sees
// each prompt before typing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class Output {
 public:
  // Writes to `fd` (not owned).  Write errors are ignored: there is nobody to
  // tell when the console itself is gone.
  explicit Output(int fd);
  // Collects everything in memory; see collected().
  Output();
  ~Output();

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view bytes);
  void Put(char c) {
    if (buf_.size() >= kCapacity) Flush();
    buf_.push_back(c);
  }
  void Flush();

  // What a memory Output has received, flushed or not.
  const std::string& collected();
  // How many times bytes were handed to the file descriptor.
  long write_calls() const { return write_calls_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;

  int fd_;
  std::string buf_;
  std::string memory_;
  long write_calls_ = 0;
};
