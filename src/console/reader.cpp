#include "console/reader.h"

#include <cstdlib>
#include <cstring>

void SkipSpace(Input& in) {
  for (int c = in.Peek(); IsSpace(c); c = in.Peek()) {
    if (c == '\n') ++in.line_breaks;
    in.Advance();
  }
}

void SkipLine(Input& in) {
  for (int c = in.Peek(); c >= 0; c = in.Peek()) {
    in.Advance();
    if (c == '\n') {
      ++in.line_breaks;
      return;
    }
  }
}

ReadResult ReadInt(Input& in, int32_t* out) {
  SkipSpace(in);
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

ReadResult ReadFloat(Input& in, float* out) {
  SkipSpace(in);
  if (in.Peek() < 0) return ReadResult::kEnd;
  // strtof decides how much of the word is a number; it sees the word only,
  // so its verdict never depends on bytes the user has not typed yet.
  constexpr std::size_t kWindow = 4096;
  char word[kWindow];
  std::size_t n = 0;
  for (int c = in.Peek(); n + 1 < kWindow && c >= 0 && !IsSpace(c); c = in.Peek(n)) {
    word[n++] = static_cast<char>(c);
  }
  word[n] = '\0';
  char* end = nullptr;
  float value = std::strtof(word, &end);
  std::size_t used = static_cast<std::size_t>(end - word);
  if (used == 0 || used + 1 >= kWindow) return ReadResult::kNotNumber;
  in.Advance(used);
  *out = value;
  return ReadResult::kOk;
}

NameResult ReadName(Input& in, char (&name)[kMaxName + 1]) {
  SkipSpace(in);
  int c = in.Peek();
  if (c < 0) return NameResult::kEnd;
  char word[kMaxName + 1];
  std::size_t n = 0;
  bool nul = false;
  for (; c >= 0 && !IsSpace(c); c = in.Peek()) {
    if (c == 0) nul = true;
    if (n <= kMaxName) word[n] = static_cast<char>(c);
    ++n;
    in.Advance();
  }
  if (n > kMaxName) return NameResult::kTooLong;
  if (nul) return NameResult::kHasNul;
  std::memcpy(name, word, n);
  name[n] = '\0';
  return NameResult::kOk;
}
