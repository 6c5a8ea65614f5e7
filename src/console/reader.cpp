#include "console/reader.h"

#include <cstring>

#include "console/full_width.h"

namespace {

void Count(Input& in, char c) { CountLineEnd(c, &in.line_breaks, &in.after_cr); }

}  // namespace

namespace {

// White space as the C locale's isspace has it, a buffer at a time; a call
// of its own, as it always was, which keeps the readers' own loops lean.
[[gnu::noinline]] void SkipAsciiSpace(Input& in) {
  for (;;) {
    std::string_view bytes = in.Buffered();
    if (bytes.empty()) {
      if (!IsSpace(in.Peek())) break;
      continue;
    }
    std::size_t i = 0;
    for (; i < bytes.size() && IsSpace(static_cast<unsigned char>(bytes[i])); ++i)
      Count(in, bytes[i]);
    in.Advance(i);
    if (i < bytes.size()) break;
  }
}

// Typed input has the ideographic space too, where white space stops and so
// a character starts.  Only a lead byte's trail is looked at, which comes
// with it: nothing past the white space is waited for.
[[gnu::cold, gnu::noinline]] void SkipTypedSpace(Input& in) {
  for (;;) {
    SkipAsciiSpace(in);
    if (in.Peek() != 0xA1 || in.Peek(1) != 0xA1) return;
    in.Advance(2);
    Count(in, ' ');
  }
}

}  // namespace

void SkipSpace(Input& in) {
  if (in.full_width_forms) {
    SkipTypedSpace(in);
  } else {
    SkipAsciiSpace(in);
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

namespace {

template <typename Chars>
ReadResult ReadIntFrom(Chars& in, int32_t* out) {
  int c = in.Peek();
  if (c < 0) return ReadResult::kEnd;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Advance();
    c = in.Peek();
  }
  if (c < '0' || c > '9') return ReadResult::kNotNumber;
  // The magnitude saturates just past the range, so any run of digits is taken
  // whole without overflow.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; c >= '0' && c <= '9'; c = in.Peek()) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
    in.Advance();
  }
  if (magnitude > kLimit || (!negative && magnitude == kLimit)) return ReadResult::kOutOfRange;
  *out = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return ReadResult::kOk;
}

// A name's bytes as they are taken, and what they hold.
struct Word {
  char bytes[kMaxName + 1];
  std::size_t n = 0;
  bool nul = false;
  bool not_gbk = false;

  void Take(Input& in, int c, bool marks_unconvertible) {
    if (c == 0) nul = true;
    if (c == 0xFF && marks_unconvertible) not_gbk = true;
    if (n <= kMaxName) bytes[n] = static_cast<char>(c);
    ++n;
    in.Advance();
  }
  NameResult Into(char (&name)[kMaxName + 1]) const {
    if (not_gbk) return NameResult::kNotGbk;
    if (n > kMaxName) return NameResult::kTooLong;
    if (nul) return NameResult::kHasNul;
    std::memcpy(name, bytes, n);
    name[n] = '\0';
    return NameResult::kOk;
  }
};

// A typed name goes by characters: the ideographic space ends it as a blank
// does, and every other character of two bytes is taken whole, full-width
// digits as they were typed.
[[gnu::cold, gnu::noinline]] NameResult ReadTypedName(Input& in, char (&name)[kMaxName + 1]) {
  SkipSpace(in);
  if (in.Peek() < 0) return NameResult::kEnd;
  Word word;
  for (int c = in.Peek(); c >= 0 && !IsSpace(c); c = in.Peek()) {
    const int trail = full_width::IsLead(c) ? in.Peek(1) : -1;
    if (full_width::IsTrail(trail)) {
      if (full_width::IsSpace(c, trail)) break;
      word.Take(in, c, in.marks_unconvertible);
      c = trail;
    }
    word.Take(in, c, in.marks_unconvertible);
  }
  return word.Into(name);
}

// What a person types needs no speed: kept out of the way of the file's
// readers.
[[gnu::cold, gnu::noinline]] ReadResult ReadTypedInt(Input& in, int32_t* out) {
  SkipSpace(in);
  full_width::Chars chars(in);
  return ReadIntFrom(chars, out);
}

}  // namespace

// The flag is looked at once, first, so that the file's readers go on as if
// there were none.
ReadResult ReadInt(Input& in, int32_t* out) {
  if (in.full_width_forms) return ReadTypedInt(in, out);
  SkipSpace(in);
  return ReadIntFrom(in, out);
}

NameResult ReadName(Input& in, char (&name)[kMaxName + 1]) {
  if (in.full_width_forms) return ReadTypedName(in, name);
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
