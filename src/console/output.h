// Buffered output to a sink or to memory.
//
// Bytes collect in a buffer of fixed size and leave in one write when the
// buffer is full or Flush is called.  The console flushes before every read of
// its input, so a piped session costs few writes while a person at a
// terminal still sees each prompt before typing.  Writing never allocates,
// except into memory, which only tests use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class Output {
 public:
  // Takes all `n` bytes; false when the sink is gone.
  using Sink = bool (*)(void* context, const char* buf, std::size_t n);

  // Writes to `sink` (its context not owned).  A failed write does not stop
  // the output; it is remembered (see failed()) for the end of the run.
  Output(Sink sink, void* context);
  // Collects everything in memory; see collected().
  Output();
  ~Output();

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view bytes);
  void Put(char c) {
    if (used_ >= kCapacity) Flush();
    buf_[used_++] = c;
  }
  void Flush();
  // Room for `n` bytes (at most the buffer's size) after what is pending,
  // for a writer that lays its bytes out in place; Took(m) then takes the
  // first m of them.
  char* Room(std::size_t n) {
    if (kCapacity - used_ < n) Flush();
    return buf_ + used_;
  }
  void Took(std::size_t n) { used_ += n; }

  // What a memory Output has received, flushed or not.
  const std::string& collected();
  // Room for `bytes` in memory, so that collecting them allocates nothing.
  void Reserve(std::size_t bytes) { memory_.reserve(bytes); }
  // How many times bytes were handed to the sink.
  long write_calls() const { return write_calls_; }
  // Whether the sink refused any of the bytes flushed so far.
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;

  Sink sink_ = nullptr;
  void* context_ = nullptr;
  std::size_t used_ = 0;
  std::string memory_;
  long write_calls_ = 0;
  bool failed_ = false;
  char buf_[kCapacity];
};
