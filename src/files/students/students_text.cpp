/*
 * Hands the file's bytes on as GBK, converted within the caller's own buffer. Fill puts the bytes
 * carried over from the last read before the new ones, and Take picks by mode_ whether they pass
 * unchanged, are watched by Check or are rewritten by Convert. When a later byte disproves the
 * mode, Contradict makes the text end early. So a caller that reaches the end has to look at
 * contradicted(), and if it is set call Restart and then MarkInto again before reading on.
 */
#include "files/students/students_text.h"

#include <cstring>

#include "base/words.h"
#include "charset/gbk.h"
#include "charset/utf8.h"
#include "console/input.h"

namespace {

bool StartsWith(const char* p, std::size_t n, const char* prefix, std::size_t len) {
  return n >= len && std::memcmp(p, prefix, len) == 0;
}

}  // namespace

long StudentsText::Read(void* self, char* buf, std::size_t n) {
  return static_cast<StudentsText*>(self)->Fill(buf, n);
}

// Sets the flag at once when the mode is UTF-8 already, as after a Restart into kUtf8SoFar, where
// Enter is not called again.
void StudentsText::MarkInto(bool* marks) {
  marks_ = marks;
  if (mode_ == Mode::kUtf8 || mode_ == Mode::kUtf8SoFar) *marks_ = true;
}

Encoding StudentsText::encoding() const {
  switch (mode_) {
    case Mode::kUtf8SoFar:
      return Encoding::kUtf8;
    case Mode::kUtf8:
      return Encoding::kUtf8WithBom;
    case Mode::kUtf16Le:
      return Encoding::kUtf16Le;
    case Mode::kUtf16Be:
      return Encoding::kUtf16Be;
    default:
      return Encoding::kGbk;
  }
}

long StudentsText::FirstLineNotUtf8() {
  char buf[1 << 16];
  std::size_t have = 0;
  uint64_t offset = kUtf8BomBytes;
  long breaks = 0;
  bool after_cr = false;
  for (;;) {
    const long got = file_.ReadAt(buf + have, sizeof buf - have, offset);
    if (got < 0) return 0;
    offset += static_cast<uint64_t>(got);
    have += static_cast<std::size_t>(got);
    const bool at_end = got == 0;
    const auto* p = reinterpret_cast<const unsigned char*>(buf);
    std::size_t i = 0;
    while (i < have) {
      if (p[i] < 0x80) {
        CountLineEnd(buf[i], &breaks, &after_cr);
        ++i;
        continue;
      }
      const int len = charset::Utf8Sequence(p + i, have - i);
      if (len > 0) {
        after_cr = false;
        i += static_cast<std::size_t>(len);
        continue;
      }
      if (len < 0 || at_end) return breaks + 1;
      break;  // a character goes on in the next read
    }
    if (at_end) return 0;
    std::memmove(buf, buf + i, have - i);
    have -= i;
  }
}

// Goes on in again_, not kStart, so no mark is looked for again. Two restarts are the most there
// can be: kGbkSoFar to kUtf8SoFar, then to kGbk, which nothing contradicts.
bool StudentsText::Restart() {
  mode_ = again_;
  ended_ = false;
  contradicted_ = false;
  carried_ = 0;
  marks_ = nullptr;
  return file_.Seek(0);
}

void StudentsText::Enter(Mode m) {
  mode_ = m;
  if ((m == Mode::kUtf8 || m == Mode::kUtf8SoFar) && marks_ != nullptr) *marks_ = true;
}

void StudentsText::Contradict(Mode again) {
  again_ = again;
  contradicted_ = true;
  ended_ = true;
}

void StudentsText::Carry(const char* p, std::size_t n) {
  std::memcpy(carry_, p, n);
  carried_ = n;
}

// Loops when a read brought only part of a character, since returning 0 would tell the caller that
// the text is over. At most 3 bytes are carried, so a buffer of 8 has room for new ones.
long StudentsText::Fill(char* buf, std::size_t n) {
  for (;;) {
    if (ended_) return 0;
    std::size_t have = carried_;
    std::memcpy(buf, carry_, carried_);
    carried_ = 0;
    const long got = file_.Read(buf + have, n - have);
    if (got < 0) return -1;
    have += static_cast<std::size_t>(got);
    const bool at_end = got == 0;
    const std::size_t out = Take(buf, have, at_end);
    if (unavailable_) return -1;
    if (out > 0) return static_cast<long>(out);
    if (at_end) ended_ = true;
  }
}

std::size_t StudentsText::Take(char* buf, std::size_t have, bool at_end) {
  std::size_t from = 0;
  if (mode_ == Mode::kStart) {
    // A byte-order mark is told by its first three bytes.
    if (!at_end && have < kUtf8BomBytes &&
        (StartsWith(kUtf8Bom, kUtf8BomBytes, buf, have) ||
         (have == 1 && (buf[0] == '\xFF' || buf[0] == '\xFE')))) {
      // One or two bytes such as EF or EF BB may be the start of a mark, so the choice waits for
      // more.
      Carry(buf, have);
      return 0;
    }
    if (StartsWith(buf, have, kUtf8Bom, kUtf8BomBytes)) {
      Enter(Mode::kUtf8);
      // Reading from 3 and writing from 0 drops the mark: EF BB BF 41 becomes 41, length 1.
      return Convert(buf, kUtf8BomBytes, 0, have, at_end);
    }
    if (StartsWith(buf, have, "\xFF\xFE", 2) || StartsWith(buf, have, "\xFE\xFF", 2)) {
      mode_ = buf[0] == '\xFF' ? Mode::kUtf16Le : Mode::kUtf16Be;
      ended_ = true;
      return 0;
    }
    mode_ = Mode::kAscii;
  }
  switch (mode_) {
    case Mode::kAscii: {
      from = charset::SkipAscii(buf, 0, have);
      if (from == have) return have;
      const auto* p = reinterpret_cast<const unsigned char*>(buf + from);
      const int len = charset::Utf8Sequence(p, have - from);
      if (len == 0 && !at_end) {
        Carry(buf + from, have - from);
        return from;
      }
      if (len <= 0) {
        mode_ = Mode::kGbk;
        return have;
      }
      if (len == 2) {
        mode_ = Mode::kGbkSoFar;
        return Check(buf, from, have, at_end);
      }
      // Only ASCII came before, which is the same in both encodings, so no restart is needed.
      Enter(Mode::kUtf8SoFar);
      return Convert(buf, from, from, have, at_end);
    }
    case Mode::kGbkSoFar:
      return Check(buf, 0, have, at_end);
    case Mode::kUtf8SoFar:
    case Mode::kUtf8:
      return Convert(buf, 0, 0, have, at_end);
    default:
      return have;
  }
}

// Hands the bytes on as they are while they are UTF-8 of two-byte
// characters only.
std::size_t StudentsText::Check(char* buf, std::size_t from, std::size_t have, bool at_end) {
  for (std::size_t i = from;;) {
    i = charset::SkipAscii(buf, i, have);
    if (i == have) return have;
    const int len =
        charset::Utf8Sequence(reinterpret_cast<const unsigned char*>(buf + i), have - i);
    if (len == 0 && !at_end) {
      Carry(buf + i, have - i);
      return i;
    }
    if (len <= 0) {
      // The bytes went out unchanged, which is right for GBK, so reading simply goes on.
      mode_ = Mode::kGbk;
      return have;
    }
    if (len > 2) {
      // Two-byte characters may have gone out unconverted, so the text has to be read again.
      Contradict(Mode::kUtf8SoFar);
      return 0;
    }
    i += 2;
  }
}

// Converts the UTF-8 at [r, have) to GBK at `w` on, which is never past r: no
// character has more bytes in GBK than in UTF-8.
std::size_t StudentsText::Convert(char* buf, std::size_t r, std::size_t w, std::size_t have,
                                  bool at_end) {
  for (;;) {
    charset::ConvertKnown(buf, &r, &w, have);
    if (r == have) return w;
    const auto* p = reinterpret_cast<const unsigned char*>(buf + r);
    int len = charset::Utf8Sequence(p, have - r);
    if (len == 0 && !at_end) {
      Carry(buf + r, have - r);
      return w;
    }
    if (len <= 0) {
      // Not UTF-8 after all, unless the mark said so: then a mark for the
      // bytes that are no character.
      if (mode_ == Mode::kUtf8SoFar) {
        // Characters may have gone out converted that GBK would have passed as they were.
        Contradict(Mode::kGbk);
        return 0;
      }
      buf[w++] = static_cast<char>(charset::kUnconvertible);
      // A character cut off at the file's end takes the rest under one mark; otherwise -len bytes
      // are skipped, so r moves on.
      r += len == 0 ? have - r : static_cast<std::size_t>(-len);
      continue;
    }
    unsigned char gbk[2];
    const charset::Answer a = charset::GbkOf(charset::DecodeUtf8(p, len), gbk);
    if (a == charset::Answer::kUnavailable) {
      unavailable_ = true;
      return 0;
    }
    if (a == charset::Answer::kFound) {
      std::memcpy(buf + w, gbk, 2);
      w += 2;
    } else {
      buf[w++] = static_cast<char>(charset::kUnconvertible);
    }
    r += static_cast<std::size_t>(len);
  }
}
