// A byte stream with look-ahead, over a source of bytes or a fixed text.
//
// Readers look at bytes with Peek and take them with Advance; nothing is taken
// until Advance says so, which gives formatted reading its rule that whatever
// follows an item stays for the next read.  Bytes are fetched in chunks into a
// buffer of fixed size, so reading never allocates; a look-ahead is bounded by
// kMaxLookAhead.  An Output may be named to be flushed before each fetch (the
// console's prompts must be out before the program waits).
#pragma once

#include <cstddef>
#include <string_view>

class Output;

class Input {
 public:
  // Fills `buf` with up to `n` bytes: the count, 0 at the end, -1 on error.
  using Source = long (*)(void* context, char* buf, std::size_t n);

  // The longest look-ahead a reader may ask of Peek.
  static constexpr std::size_t kMaxLookAhead = 1 << 13;

  // Reads from `source` (its context not owned); `flush_first` may be null.
  Input(Source source, void* context, Output* flush_first);
  // Reads the bytes of `text` (kept by the caller) and then ends.
  explicit Input(std::string_view text);

  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The byte `ahead` places after the current one, as 0..255, or -1 when the
  // input ends first.  May block on the source.
  int Peek(std::size_t ahead = 0) {
    if (pos_ + ahead < end_) return static_cast<unsigned char>(data_[pos_ + ahead]);
    return PeekSlow(ahead);
  }
  // Takes `n` bytes that Peek has shown.
  void Advance(std::size_t n = 1) { pos_ += n; }

  // The bytes fetched and not yet taken, for readers that scan many at once;
  // empty does not mean the input has ended (Peek fetches more).
  std::string_view Buffered() const { return std::string_view(data_ + pos_, end_ - pos_); }

  // True when the input ended because reading the source failed.
  bool failed() const { return failed_; }

  // Line ends taken so far by the white-space readers (reader.h), for
  // messages that name a line: LF, CR LF and a lone CR each end one line.
  long line_breaks = 0;
  // The last byte those readers took was a CR, so an LF next ends no new line.
  bool after_cr = false;
  // The last record read (files/rows/record_line.h) ended inside its line,
  // so what follows it starts no line of its own.
  bool inside_line = false;
  // The source puts kUnconvertible (terminal.h) where it met a character
  // that has no GBK form.
  bool marks_unconvertible = false;
  // A person types this input, through an input method that may give the
  // full-width forms of digits, signs, the point and the blank: the readers
  // (reader.h) take them as their ASCII forms.  Never for a file's bytes.
  bool full_width_forms = false;

 private:
  static constexpr std::size_t kChunk = 1 << 16;

  int PeekSlow(std::size_t ahead);
  bool Fetch();

  Source source_ = nullptr;
  void* context_ = nullptr;
  Output* flush_first_ = nullptr;
  const char* data_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  // Aligned, so that rows of one length, read in place a word at a time,
  // meet the cache lines alike in every build.
  alignas(64) char storage_[kChunk + kMaxLookAhead];
};

// Counts the white-space byte `c` taken, after a CR when `*after_cr`: LF, CR
// LF and a lone CR each end one line.  The general readers count with this;
// the row reader takes only rows that end in one line break, never after a
// CR, and counts that one, so that a message names the same line either way.
inline void CountLineEnd(char c, long* breaks, bool* after_cr) {
  if (c == '\n') {
    if (!*after_cr) ++*breaks;
    *after_cr = false;
  } else if (c == '\r') {
    ++*breaks;
    *after_cr = true;
  } else {
    *after_cr = false;
  }
}
