/*
 * Takes white space, lines, integers and words from an Input by looking at a byte before advancing
 * over it. The skipping functions count line ends as they go, carrying after_cr between bytes so
 * that a CR LF counts once. Words and numbers contain no line ends, so their bytes go uncounted.
 */
#include "console/reader.h"

#include <cstring>

namespace {

void Count(Input& in, char c) { CountLineEnd(c, &in.line_breaks, &in.after_cr); }

}  // namespace

void SkipSpace(Input& in) {
  for (;;) {
    std::string_view bytes = in.Buffered();
    if (bytes.empty()) {
      // Peek fetches here, and the next round scans what arrived; at the end it gives -1, which is
      // no white space.
      if (!IsSpace(in.Peek())) break;
      continue;
    }
    std::size_t i = 0;
    for (; i < bytes.size() && IsSpace(static_cast<unsigned char>(bytes[i])); ++i)
      Count(in, bytes[i]);
    in.Advance(i);
    if (i < bytes.size()) break;
  }
  // What follows is an item (or nothing), not the LF of a CR LF.
  in.after_cr = false;
}

void SkipSpaceThroughLine(Input& in) {
  for (int c = in.Peek(); IsSpace(c); c = in.Peek()) {
    in.Advance();
    Count(in, static_cast<char>(c));
    if (c == '\n') return;
  }
  in.after_cr = false;
}

void SkipLine(Input& in) {
  for (int c = in.Peek(); c >= 0; c = in.Peek()) {
    in.Advance();
    Count(in, static_cast<char>(c));
    if (c == '\n') return;
  }
}

ReadResult ReadInt(Input& in, int32_t* out) {
  SkipSpace(in);
  int c = in.Peek();
  if (c < 0) return ReadResult::kEnd;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    // The sign stays taken even if no digit follows: "-x" gives kNotNumber with "x" left.
    in.Advance();
    c = in.Peek();
  }
  if (c < '0' || c > '9') return ReadResult::kNotNumber;
  // The magnitude saturates just past the range, so any run of digits is taken
  // whole without overflow.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; c >= '0' && c <= '9'; c = in.Peek()) {
    // For "99999999999" the magnitude stops at 9999999999, already past kLimit, while the
    // remaining digit is still taken.
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
    in.Advance();
  }
  // 2147483648 is in range only with a minus sign.
  if (magnitude > kLimit || (!negative && magnitude == kLimit)) return ReadResult::kOutOfRange;
  *out = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return ReadResult::kOk;
}

NameResult ReadName(Input& in, char (&name)[kMaxName + 1]) {
  SkipSpace(in);
  int c = in.Peek();
  if (c < 0) return NameResult::kEnd;
  char word[kMaxName + 1];
  std::size_t n = 0;
  bool nul = false;
  bool not_gbk = false;
  for (; c >= 0 && !IsSpace(c); c = in.Peek()) {
    if (c == 0) nul = true;
    if (c == 0xFF && in.marks_unconvertible) not_gbk = true;
    // Bytes beyond the array are counted but not stored, so a word of 25 bytes is taken whole and
    // gives n = 25.
    if (n <= kMaxName) word[n] = static_cast<char>(c);
    ++n;
    in.Advance();
  }
  if (not_gbk) return NameResult::kNotGbk;
  if (n > kMaxName) return NameResult::kTooLong;
  if (nul) return NameResult::kHasNul;
  std::memcpy(name, word, n);
  name[n] = '\0';
  return NameResult::kOk;
}
