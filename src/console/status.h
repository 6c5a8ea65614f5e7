// Status lines: one line on standard error that tells the person at the
// terminal what a command did, as git, rsync and apt do.
//
// They go to standard error only when it is a terminal (Console::status):
// a pipe, a file or a script sees no byte of them, and standard output
// keeps every byte it had.  Standard output is flushed first, so that a line
// never lands inside a menu or a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/console.h"
#include "text/catalog.h"

// What fills one "{}" of a text: GBK bytes, a number, a path shown in full
// (os::FullPath), or a path shown as the program names it; either converted
// to GBK (charset::PathAsGbk).
class StatusArg {
 public:
  StatusArg() : StatusArg(std::string_view()) {}
  StatusArg(std::string_view gbk) : kind_(Kind::kBytes), bytes_(gbk) {}
  StatusArg(long long n) : kind_(Kind::kNumber), number_(n) {}
  static StatusArg Path(const char* path) { return StatusArg(Kind::kPath, path); }
  static StatusArg Name(const char* path) { return StatusArg(Kind::kName, path); }
  // Student numbers, the first (at most three) of `count` records, as
  // "1001、1002、1003", with "等" after them when there are more.
  static StatusArg Numbers(const int32_t* first, std::size_t count) {
    StatusArg a(Kind::kNumbers, std::string_view());
    a.numbers_ = first;
    a.number_ = static_cast<long long>(count);
    return a;
  }

  // Writes the piece to `out`.
  void WriteTo(Output& out) const;

 private:
  enum class Kind { kBytes, kNumber, kPath, kName, kNumbers };
  StatusArg(Kind kind, std::string_view bytes) : kind_(kind), bytes_(bytes) {}

  Kind kind_;
  std::string_view bytes_;            // kBytes; kPath, kName: the path, zero-terminated
  long long number_ = 0;              // kNumber; kNumbers: how many records
  const int32_t* numbers_ = nullptr;  // kNumbers
};

// Whether anyone reads status lines on `io`: what a line needs (counts,
// paths) is worked out only then.
inline bool StatusWanted(const Console& io) { return io.status != nullptr; }

// Whether a person types the input and reads status lines: help that only
// someone typing needs (how an entry ends, what a field takes) is said only
// then, never for input that a pipe or a file brings.
inline bool TypingHelpWanted(const Console& io) { return io.typed && StatusWanted(io); }

// Writes the texts `pieces` one after the other to `out`, each "{}" in them
// (never inside a GBK character) filled with the next of `args`.
void WriteFilled(Output& out, std::span<const text::Id> pieces, std::span<const StatusArg> args);
inline void WriteFilled(Output& out, std::initializer_list<text::Id> pieces,
                        std::initializer_list<StatusArg> args) {
  WriteFilled(out, {pieces.begin(), pieces.size()}, {args.begin(), args.size()});
}

// Flushes standard output, then writes text `id` (or the texts `pieces`) as
// one status line, filled as WriteFilled fills, and flushes it.  Nothing when
// nobody reads them; a failed write changes nothing else.
void SayStatus(Console& io, std::span<const text::Id> pieces, std::span<const StatusArg> args);
inline void SayStatus(Console& io, std::initializer_list<text::Id> pieces,
                      std::initializer_list<StatusArg> args) {
  SayStatus(io, {pieces.begin(), pieces.size()}, {args.begin(), args.size()});
}
inline void SayStatus(Console& io, text::Id id, std::initializer_list<StatusArg> args) {
  SayStatus(io, {id}, args);
}
