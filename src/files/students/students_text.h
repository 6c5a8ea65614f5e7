// The students file's text as the program reads it: GBK, whatever the file
// was saved in.
//
// The file's encoding is recognised as editors set up for Chinese recognise
// it: a UTF-8 byte-order mark means UTF-8; otherwise a file that is valid
// UTF-8 throughout and holds a character of three bytes or more (every
// Chinese character has three) is UTF-8; anything else is GBK, which is also
// what a file of plain ASCII reads as.  A UTF-16 byte-order mark is told,
// and such a file is not read.  A UTF-8 file is handed on converted to GBK;
// the mark and nothing else is dropped.
//
// The encoding is told while the file is read, so that it is read once.
// From the first byte beyond ASCII the text goes on in the encoding that byte
// suggests: GBK when it starts no UTF-8 character or a character of two
// bytes, UTF-8 when it starts a longer one.  Should a later byte contradict
// that, the reading ends there and must start again (Restart), in the
// encoding the contradiction shows.  A reading that stops early while the
// encoding is still tentative reads on to the end to be sure.
#pragma once

#include <cstddef>

#include "files/students/encoding.h"
#include "os/os.h"

class StudentsText {
 public:
  // Reads `file` (not owned) from where it stands, which is its start.
  explicit StudentsText(os::File& file) : file_(file) {}
  StudentsText(const StudentsText&) = delete;
  StudentsText& operator=(const StudentsText&) = delete;

  // An Input::Source (`self` is the StudentsText) for buffers of at least 8
  // bytes.  A character of a UTF-8 file that GBK cannot represent, and after
  // a byte-order mark any bytes that are no UTF-8, come as one
  // kUnconvertible each, and the flag given to MarkInto is set before the
  // first of them.  A UTF-16 file reads as nothing.
  static long Read(void* self, char* buf, std::size_t n);
  // The Input's flag to set when a mark may come (Input::marks_unconvertible).
  void MarkInto(bool* marks);

  // The file's encoding as far as it has been read; final at its end.
  Encoding encoding() const;
  // Whether the rest of the file could still change the encoding.
  bool tentative() const { return mode_ == Mode::kGbkSoFar || mode_ == Mode::kUtf8SoFar; }
  // The text handed on so far was read in the wrong encoding.
  bool contradicted() const { return contradicted_; }
  // Starts reading the file again from its start, in the encoding the
  // contradiction showed; false when the file cannot be read there.
  bool Restart();
  // Reading failed because the system could not convert (no memory).
  bool unavailable() const { return unavailable_; }
  // For a file that starts with a UTF-8 byte-order mark: the line (from 1)
  // of its first bytes that are no UTF-8, read afresh from the file; 0 when
  // there are none or it cannot be read.  Such a file is most often GBK
  // saved behind a mark, which a name's unconvertible bytes would hide.
  long FirstLineNotUtf8();

 private:
  enum class Mode {
    kStart,      // nothing read yet
    kAscii,      // nothing but ASCII so far
    kGbk,        // a byte that starts no UTF-8 character: GBK for good
    kGbkSoFar,   // UTF-8 characters of two bytes only, so far
    kUtf8SoFar,  // valid UTF-8 with a longer character, so far
    kUtf8,       // after a byte-order mark
    kUtf16Le,
    kUtf16Be,
  };

  long Fill(char* buf, std::size_t n);
  // What of the `have` bytes at `buf` is handed on, in place; the rest of a
  // character cut off at the end waits in carry_.
  std::size_t Take(char* buf, std::size_t have, bool at_end);
  std::size_t Check(char* buf, std::size_t from, std::size_t have, bool at_end);
  std::size_t Convert(char* buf, std::size_t from, std::size_t to, std::size_t have, bool at_end);
  void Carry(const char* p, std::size_t n);
  void Contradict(Mode again);
  void Enter(Mode m);

  os::File& file_;
  Mode mode_ = Mode::kStart;
  Mode again_ = Mode::kStart;  // the mode a restart reads in
  bool* marks_ = nullptr;
  bool ended_ = false;
  bool contradicted_ = false;
  bool unavailable_ = false;
  std::size_t carried_ = 0;
  char carry_[4];
};
