/*
 * Maps header text to a column and a column to its heading through one table, so each heading
 * ColumnHeading returns is also one ColumnNamed accepts. Field numbers are turned into spreadsheet
 * letters separately, by arithmetic alone.
 */
#include "sheet/columns.h"

namespace {

// The export writes the first heading of each column.
struct Heading {
  std::string_view text;
  SheetColumn column;
};
// The first five entries must stay in SheetColumn's order, as ColumnHeading indexes them by the
// enum value; further names go after them.
constexpr Heading kHeadings[] = {
    {"学号", SheetColumn::kId},     {"姓名", SheetColumn::kName},  {"性别", SheetColumn::kSex},
    {"年龄", SheetColumn::kAge},    {"成绩", SheetColumn::kScore}, {"学生编号", SheetColumn::kId},
    {"分数", SheetColumn::kScore},  {"number", SheetColumn::kId},  {"id", SheetColumn::kId},
    {"name", SheetColumn::kName},   {"sex", SheetColumn::kSex},    {"age", SheetColumn::kAge},
    {"score", SheetColumn::kScore},
};

// Only `text` is folded, so `lower` must hold no ASCII capitals; UTF-8 bytes beyond ASCII must
// match exactly.
bool SameIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view ColumnHeading(SheetColumn column) {
  return kHeadings[static_cast<int>(column)].text;
}

bool ColumnNamed(std::string_view heading, SheetColumn* column) {
  for (const Heading& h : kHeadings) {
    if (SameIgnoringAsciiCase(heading, h.text)) {
      *column = h.column;
      return true;
    }
  }
  return false;
}

std::size_t ColumnLetters(long field, char* out) {
  if (field < 1) return 0;
  // Bijective base 26: there is no zero digit, Z is followed by AA.
  char reversed[kMaxColumnLetters];
  std::size_t n = 0;
  // Letters come out last first: 28 gives 27 % 26 = 1, B, then 27 / 26 = 1, A, and the copy below
  // turns BA into AB.
  for (unsigned long rest = static_cast<unsigned long>(field); rest > 0; rest = (rest - 1) / 26) {
    reversed[n++] = static_cast<char>('A' + (rest - 1) % 26);
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}
