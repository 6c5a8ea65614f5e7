// The five columns of a class list as a spreadsheet holds it, shared by the
// conversions both ways.
//
// Headings are the spreadsheet's text, UTF-8 (the export's encoding), not
// console texts: they are bytes of a file format, never shown by the
// program itself.
#pragma once

#include <cstddef>
#include <string_view>

// In the order a record row gives them, which is also the order of the
// columns in a sheet without a header row.
enum class SheetColumn { kId, kName, kSex, kAge, kScore };
inline constexpr int kSheetColumns = 5;

// The Chinese heading the export writes for `column` (学号, 姓名, 性别, 年龄,
// 成绩), in UTF-8.
std::string_view ColumnHeading(SheetColumn column);

// The column a header cell names, given as UTF-8 with its blanks trimmed:
// 学号/学生编号/number/id, 姓名/name, 性别/sex, 年龄/age, 成绩/分数/score,
// the English ones in any case.  False for any other text.
bool ColumnNamed(std::string_view heading, SheetColumn* column);

// The most letters ColumnLetters writes.
inline constexpr std::size_t kMaxColumnLetters = 14;

// The letters a spreadsheet shows above field `field` (from 1): A to Z, then
// AA, AB, ...  Writes them to `out` (room for kMaxColumnLetters, no
// terminating zero) and returns their count; 0 for a field below 1.
std::size_t ColumnLetters(long field, char* out);
