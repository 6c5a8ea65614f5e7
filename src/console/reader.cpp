#include "console/reader.h"

#include <cstdlib>
#include <cstring>

void SkipSpace(Input& in) {
  for (;;) {
    std::string_view bytes = in.Buffered();
    if (bytes.empty()) {
      if (!IsSpace(in.Peek())) return;
      continue;
    }
    std::size_t i = 0;
    for (; i < bytes.size() && IsSpace(static_cast<unsigned char>(bytes[i])); ++i) {
      if (bytes[i] == '\n') ++in.line_breaks;
    }
    in.Advance(i);
    if (i < bytes.size()) return;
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

namespace {

// Plain decimals such as "85.50", the form of every row the program writes,
// without strtof.  Digits worth less than 2^24 and a power of ten up to 10^10
// are both exact in a float, so one float division rounds the decimal value
// correctly, which is what strtof does.  Returns the bytes taken, or 0 to
// leave the text to strtof (exponents, hex, inf, nan, long digit strings).
std::size_t ReadPlainDecimal(Input& in, float* out) {
  std::size_t n = 0;
  int c = in.Peek();
  bool negative = c == '-';
  if (c == '-' || c == '+') c = in.Peek(++n);
  uint32_t digits = 0;
  int decimals = -1;  // digits after the point; -1 before the point
  bool any = false;
  // Longer words (leading zeros, say) go to the bounded path below, so that
  // no word is looked ahead of without limit.
  for (;; c = in.Peek(++n)) {
    if (n > 64) return 0;
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint32_t>(c - '0');
      if (digits >= (1u << 24)) return 0;
      any = true;
      if (decimals >= 0 && ++decimals > 10) return 0;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (!any || c == 'e' || c == 'E' || c == 'x' || c == 'X') return 0;
  constexpr float kTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  float value = static_cast<float>(digits) / kTen[decimals < 0 ? 0 : decimals];
  *out = negative ? -value : value;
  return n;
}

}  // namespace

ReadResult ReadFloat(Input& in, float* out) {
  SkipSpace(in);
  if (in.Peek() < 0) return ReadResult::kEnd;
  if (std::size_t n = ReadPlainDecimal(in, out)) {
    in.Advance(n);
    return ReadResult::kOk;
  }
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
