#include "sheet/csv_cells.h"

#include "console/read_float.h"
#include "console/reader.h"

namespace {

bool IsGbkLead(int b) { return b >= 0x81 && b <= 0xFE; }
bool IsGbkTrail(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool IsDigit(int b) { return b >= '0' && b <= '9'; }

// The ideographic space U+3000 is these two bytes in GBK; a Chinese input
// method types it as readily as a blank.
constexpr int kIdeographicSpaceByte = 0xA1;

bool AtCellEnd(const CsvCursor& c, int b) {
  return b < 0 || b == c.separator || b == '\n' || b == '\r';
}

// The bytes of the blank ahead, 0 for none.  Outside quotes a line end or
// the separator is none; inside them every white space is.
std::size_t BlankAhead(const CsvCursor& c, bool quoted) {
  const int b = c.in.Peek();
  if (b == kIdeographicSpaceByte) return c.in.Peek(1) == kIdeographicSpaceByte ? 2 : 0;
  if (!IsSpace(b)) return 0;
  if (quoted) return 1;
  return b == c.separator || b == '\n' || b == '\r' ? 0 : 1;
}

// Takes a line end, LF, CR LF or a lone CR, as one line; nothing elsewhere.
void TakeLineEnd(CsvCursor& c) {
  const int b = c.in.Peek();
  if (b != '\r' && b != '\n') return;
  c.in.Advance();
  ++c.line;
  if (b == '\r' && c.in.Peek() == '\n') c.in.Advance();
}

// Takes the blanks ahead, line ends among them inside quotes.
void SkipBlanks(CsvCursor& c, bool quoted) {
  for (std::size_t n; (n = BlankAhead(c, quoted)) > 0;) {
    if (quoted) {
      const int b = c.in.Peek();
      if (b == '\r' || b == '\n') {
        TakeLineEnd(c);
        continue;
      }
    }
    c.in.Advance(n);
  }
}

// A closing quote ahead: a quote that is not the first of a doubled one.
bool ClosingQuoteAhead(const CsvCursor& c) { return c.in.Peek() == '"' && c.in.Peek(1) != '"'; }

// The longest score with a decimal comma that is read as one.
constexpr std::size_t kMostCommaDecimal = 64;

// A score as a spreadsheet saves it in a locale that writes decimal commas
// ("88,5", in a file of semicolons, or quoted): one comma between digits,
// where it cannot be the separator, stands for the point.  Anything else,
// and a score without a comma, is ReadFloat's.
ReadResult ReadScore(Input& in, float* out, bool comma_may_be_point) {
  if (comma_may_be_point) {
    std::size_t i = in.Peek() == '+' || in.Peek() == '-' ? 1 : 0;
    const std::size_t digits = i;
    while (i < kMostCommaDecimal && IsDigit(in.Peek(i))) ++i;
    if (i > digits && in.Peek(i) == ',' && IsDigit(in.Peek(i + 1))) {
      std::size_t end = i + 1;
      while (end < kMostCommaDecimal && IsDigit(in.Peek(end))) ++end;
      if (!IsDigit(in.Peek(end))) {
        char number[kMostCommaDecimal + 1];
        for (std::size_t k = 0; k < end; ++k) number[k] = static_cast<char>(in.Peek(k));
        number[i] = '.';
        number[end] = ' ';
        if (ScanPlainDecimal(number, number + end + 1, out) == end) {
          in.Advance(end);
          return ReadResult::kOk;
        }
      }
    }
  }
  return ReadFloat(in, out);
}

// Reads a number cell with `read` (ReadInt or ReadScore, which take nothing
// past the number and skip no blank here: there is none ahead of them),
// told whether a comma inside the number may be its decimal point.
template <typename T, typename Read>
NumberCell ReadNumber(CsvCursor& c, T* out, Read read) {
  SkipBlanks(c, false);
  const bool quoted = c.in.Peek() == '"';
  if (quoted) {
    c.in.Advance();
    SkipBlanks(c, true);
  }
  const bool empty = quoted ? c.in.Peek() < 0 || ClosingQuoteAhead(c) : AtCellEnd(c, c.in.Peek());
  ReadResult got = ReadResult::kEnd;
  if (!empty) {
    got = read(c.in, out, quoted || c.separator != ',');
    if (got != ReadResult::kOk && got != ReadResult::kOutOfRange) return NumberCell::kNotNumber;
    if (quoted) SkipBlanks(c, true);
  }
  if (quoted && c.in.Peek() >= 0) {
    if (!ClosingQuoteAhead(c)) return NumberCell::kNotNumber;
    c.in.Advance();
  }
  SkipBlanks(c, false);
  // Text after the number (or after a closing quote) makes the cell no
  // number: "12abc", "1 2", "5.", "" x.
  if (!AtCellEnd(c, c.in.Peek())) return NumberCell::kNotNumber;
  if (empty) return NumberCell::kEmpty;
  return got == ReadResult::kOk ? NumberCell::kOk : NumberCell::kOutOfRange;
}

}  // namespace

void ReadTextCell(CsvCursor& c, TextCell* cell, bool drop_apostrophe) {
  Input& in = c.in;
  bool quoted = false;
  bool may_open = true;  // a quote here opens a quoted part
  bool started = false;  // text has begun
  bool pending = false;  // blanks after the text so far
  for (;;) {
    const int b = in.Peek();
    if (quoted) {
      if (b < 0) return;  // a quote left open ends with the input
      if (b == '"' && in.Peek(1) != '"') {
        in.Advance();
        quoted = false;
        continue;
      }
    } else if (AtCellEnd(c, b)) {
      return;
    } else if (b == '"' && may_open) {
      in.Advance();
      quoted = true;
      may_open = false;
      continue;
    }
    if (const std::size_t blank = BlankAhead(c, quoted)) {
      pending = started;
      if (b == '\r' || b == '\n') {
        TakeLineEnd(c);
      } else {
        in.Advance(blank);
      }
      continue;
    }
    may_open = false;
    cell->any = true;
    if (pending) cell->inner_blank = true;
    pending = false;
    const bool first = !started;
    started = true;
    if (first && drop_apostrophe && b == '\'') {
      in.Advance();
      continue;
    }
    std::size_t n = 1;
    if (b == '"' && quoted) {
      in.Advance();  // a doubled quote is one quote of text
    } else if (IsGbkLead(b) && IsGbkTrail(in.Peek(1))) {
      n = 2;
    } else if (b >= 0x80) {
      cell->bad_gbk = true;
    } else if (b == 0) {
      cell->has_nul = true;
    }
    if (cell->length + n <= cell->cap) {
      for (std::size_t i = 0; i < n; ++i)
        cell->keep[cell->length + i] = static_cast<char>(in.Peek(i));
    }
    cell->length += n;
    in.Advance(n);
  }
}

NumberCell ReadIntCell(CsvCursor& c, int32_t* out) {
  return ReadNumber(c, out, [](Input& in, int32_t* v, bool) { return ReadInt(in, v); });
}

NumberCell ReadFloatCell(CsvCursor& c, float* out) { return ReadNumber(c, out, ReadScore); }

bool NextField(CsvCursor& c) {
  if (c.in.Peek() == c.separator) {
    c.in.Advance();
    return true;
  }
  TakeLineEnd(c);
  return false;
}

bool FirstCellIsNumber(CsvCursor& c) {
  Input& in = c.in;
  std::size_t i = 0;
  auto blanks = [&] {
    while ((in.Peek(i) == ' ' || in.Peek(i) == '\t') && in.Peek(i) != c.separator) ++i;
  };
  blanks();
  const bool quoted = in.Peek(i) == '"';
  if (quoted) ++i;
  blanks();
  if (in.Peek(i) == '+' || in.Peek(i) == '-') ++i;
  if (!IsDigit(in.Peek(i))) return false;
  while (IsDigit(in.Peek(i))) ++i;
  blanks();
  if (quoted) {
    if (in.Peek(i) != '"') return false;
    ++i;
    blanks();
  }
  return AtCellEnd(c, in.Peek(i));
}

int GuessSeparator(Input& in) {
  // Past the blank lines before it: their blanks are no separators.
  std::size_t i = 0;
  for (std::size_t j = 0; IsSpace(in.Peek(j)); ++j) {
    if (in.Peek(j) == '\n' || in.Peek(j) == '\r') i = j + 1;
  }
  static constexpr int kCandidates[] = {',', ';', '\t'};
  long counts[3] = {};
  bool quoted = false;
  for (int b; (b = in.Peek(i)) >= 0; ++i) {
    if (b == '"') {
      quoted = !quoted;  // a doubled quote turns it back at once
    } else if (!quoted) {
      if (b == '\n' || b == '\r') break;
      for (int k = 0; k < 3; ++k) counts[k] += b == kCandidates[k];
    }
  }
  int best = 0;
  for (int k = 1; k < 3; ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return kCandidates[best];
}

int TakeSeparatorLine(CsvCursor& c) {
  Input& in = c.in;
  static constexpr char kSep[] = "sep=";
  for (std::size_t i = 0; i < 4; ++i) {
    int b = in.Peek(i);
    if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
    if (b != kSep[i]) return -1;
  }
  const int separator = in.Peek(4);
  const int after = in.Peek(5);
  const auto ends_line = [](int b) { return b < 0 || b == '\n' || b == '\r'; };
  if (ends_line(separator) || !ends_line(after)) return -1;
  in.Advance(5);
  TakeLineEnd(c);
  return separator;
}
