#include "sheet/read_sheet.h"

#include <string_view>

#include "charset/gbk.h"
#include "console/input.h"
#include "console/reader.h"
#include "files/students/students_text.h"
#include "sheet/csv_cells.h"
#include "sheet/row_scan.h"

namespace {

// A fault and where it was found, or, with kNone, a row read.
struct Found {
  SheetFault fault = SheetFault::kNone;
  long line = 0;
  long field = 0;
  SheetColumn column = SheetColumn::kId;
};

// A header cell longer than this names no column.
constexpr std::size_t kHeadingCap = 32;

SheetLayout InRowOrder() {
  SheetLayout layout{};
  for (int k = 0; k < kSheetColumns; ++k) {
    layout.field[k] = k + 1;
    layout.column[k] = static_cast<SheetColumn>(k);
  }
  layout.in_row_order = true;
  return layout;
}

bool IsDigitOrLetter(int b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The column a header cell's GBK text names.
bool Names(const TextCell& cell, SheetColumn* column) {
  if (!cell.any || cell.length > cell.cap || cell.inner_blank || cell.bad_gbk) return false;
  char utf8[kHeadingCap * 3];
  std::size_t made = 0;
  if (charset::Utf8Of(std::string_view(cell.keep, cell.length), utf8, &made) !=
      charset::Answer::kFound) {
    return false;
  }
  return ColumnNamed(std::string_view(utf8, made), column);
}

// Reads the header row, skipping empty rows before it, into `layout`; or,
// when the first row is a record, leaves it unread and the layout in row
// order.
Found ReadHeader(CsvCursor& c, SheetLayout* layout) {
  *layout = InRowOrder();
  for (;;) {
    if (c.in.Peek() < 0 || FirstCellIsNumber(c)) return {};
    const long line = c.line;
    long found[kSheetColumns] = {};
    bool any = false;
    for (long field = 1;; ++field) {
      char text[kHeadingCap];
      TextCell cell{text, sizeof text};
      const long cell_line = c.line;
      ReadTextCell(c, &cell, false);
      any = any || cell.any;
      SheetColumn column;
      if (Names(cell, &column)) {
        long& at = found[static_cast<int>(column)];
        if (at != 0) return {SheetFault::kColumnTwice, cell_line, field, column};
        at = field;
      }
      if (!NextField(c)) break;
    }
    if (!any) continue;
    for (int k = 0; k < kSheetColumns; ++k) {
      if (found[k] == 0) return {SheetFault::kMissingColumn, line, 0, static_cast<SheetColumn>(k)};
    }
    // Sorted by field: five elements, by insertion.
    for (int k = 0; k < kSheetColumns; ++k) {
      int at = k;
      while (at > 0 && layout->field[at - 1] > found[k]) {
        layout->field[at] = layout->field[at - 1];
        layout->column[at] = layout->column[at - 1];
        --at;
      }
      layout->field[at] = found[k];
      layout->column[at] = static_cast<SheetColumn>(k);
    }
    layout->in_row_order = true;
    for (int k = 0; k < kSheetColumns; ++k) {
      if (found[k] != k + 1) layout->in_row_order = false;
    }
    return {};
  }
}

SheetFault NumberFault(NumberCell got) {
  return got == NumberCell::kNotNumber ? SheetFault::kNotNumber : SheetFault::kOutOfRange;
}

// Reads the cell of `column` into `r`: kNone when it holds a value, else
// the fault, `*empty` telling a cell of nothing at all (which a row of
// nothing may still excuse) from one that holds something wrong.
SheetFault ReadColumnCell(CsvCursor& c, SheetColumn column, bool gbk_names, node* r, bool* empty) {
  *empty = false;
  NumberCell got = NumberCell::kOk;
  switch (column) {
    case SheetColumn::kId:
      got = ReadIntCell(c, &r->id);
      break;
    case SheetColumn::kSex:
      got = ReadIntCell(c, &r->sex);
      break;
    case SheetColumn::kAge:
      got = ReadIntCell(c, &r->age);
      break;
    case SheetColumn::kScore:
      got = ReadFloatCell(c, &r->score);
      break;
    case SheetColumn::kName: {
      TextCell cell{r->name, kMaxName};
      ReadTextCell(c, &cell, true);
      if (!cell.any) *empty = true;
      // An apostrophe alone leaves no name.
      if (!cell.any || cell.length == 0) return SheetFault::kEmptyCell;
      if (cell.inner_blank) return SheetFault::kTwoWords;
      if (cell.has_nul) return SheetFault::kNameHasNul;
      if (cell.bad_gbk) return SheetFault::kNameNotGbk;
      if (cell.length > kMaxName) return SheetFault::kNameTooLong;
      r->name[cell.length] = '\0';
      if (!gbk_names) return SheetFault::kNone;
      // A GBK file's bytes are checked as the system converts them; a UTF-8
      // file's names were made GBK character by character on the way in.
      char utf8[kMaxName * 3];
      std::size_t made = 0;
      switch (charset::Utf8Of(std::string_view(r->name, cell.length), utf8, &made)) {
        case charset::Answer::kFound:
          return SheetFault::kNone;
        case charset::Answer::kNone:
          return SheetFault::kNameNotGbk;
        case charset::Answer::kUnavailable:
          return SheetFault::kNoMemory;
      }
      return SheetFault::kNone;
    }
  }
  if (got == NumberCell::kOk) return SheetFault::kNone;
  if (got != NumberCell::kEmpty) return NumberFault(got);
  *empty = true;
  return SheetFault::kEmptyCell;
}

enum class Row { kRecord, kEmpty, kFault };

// Reads one row into `r`.  The first fault in field order is told, but only
// once the row has shown it holds something: a row of nothing is skipped.
Row ReadRow(CsvCursor& c, const SheetLayout& layout, bool gbk_names, node* r, Found* fault) {
  Found empty_cell;  // the first empty cell, before anything else was found
  bool any = false;
  int next = 0;  // the next of the five columns to meet
  long line = c.line;
  for (long field = 1;; ++field) {
    const long cell_line = c.line;
    bool empty = false;
    SheetFault got = SheetFault::kNone;
    SheetColumn column = SheetColumn::kId;
    if (next < kSheetColumns && layout.field[next] == field) {
      column = layout.column[next++];
      got = ReadColumnCell(c, column, gbk_names, r, &empty);
    } else {
      TextCell ignored;
      ReadTextCell(c, &ignored, false);
      empty = !ignored.any;
    }
    if (!empty) {
      any = true;
      if (empty_cell.fault != SheetFault::kNone) {
        *fault = empty_cell;
        return Row::kFault;
      }
    }
    if (got != SheetFault::kNone) {
      const Found here{got, cell_line, field, column};
      if (any) {
        *fault = here;
        return Row::kFault;
      }
      if (empty_cell.fault == SheetFault::kNone) empty_cell = here;
    }
    line = c.line;
    if (!NextField(c)) break;
  }
  if (!any) return Row::kEmpty;
  if (next < kSheetColumns) {
    *fault = {SheetFault::kEmptyCell, line, layout.field[next], layout.column[next]};
    return Row::kFault;
  }
  return Row::kRecord;
}

// Reads on to the end, for the rest of the file to settle its encoding.
void ReadToEnd(Input& in) {
  while (in.Peek() >= 0) in.Advance(in.Buffered().size());
}

// The list being made, in file order.
struct List {
  node** head;
  std::size_t* rows;
  node* rear = nullptr;

  void Keep(node*& r) {
    (*head == nullptr ? *head : rear->next) = r;
    rear = r;
    r = nullptr;
    ++*rows;
  }
};

// Reads the rows after the header into `list`.
Found ReadRows(CsvCursor& c, const StudentsText& text, const SheetLayout& layout, List& list) {
  Input& in = c.in;
  Found found;
  node* r = nullptr;  // a record not yet in the list
  while (found.fault == SheetFault::kNone && in.Peek() >= 0) {
    const bool gbk_names = text.encoding() == Encoding::kGbk;
    // The plain rows ahead straight from the buffered bytes, which are
    // taken from the Input once, then a row through the cell readers.
    const std::string_view bytes = in.Buffered();
    const char* at = bytes.data();
    for (;;) {
      if (r == nullptr && (r = NewNode()) == nullptr) break;
      if (!ScanPlainRow(at, bytes.data() + bytes.size(), layout, c.separator, gbk_names, r)) {
        break;
      }
      list.Keep(r);
      ++c.line;
    }
    in.Advance(static_cast<std::size_t>(at - bytes.data()));
    if (r == nullptr) {
      found.fault = SheetFault::kNoMemory;
    } else if (in.Peek() >= 0 && ReadRow(c, layout, gbk_names, r, &found) == Row::kRecord) {
      list.Keep(r);
    }
  }
  FreeNode(r);
  return found;
}

bool NumbersHoldIt(int separator) {
  return IsDigitOrLetter(separator) || separator == '+' || separator == '-' || separator == '.' ||
         separator == '"' || separator >= 0x80;
}

// One reading of the file in the encoding `text` reads it in.
Found ReadPass(StudentsText& text, node** head, std::size_t* rows) {
  Input in(StudentsText::Read, &text, nullptr);
  text.MarkInto(&in.marks_unconvertible);
  CsvCursor c{in};
  Found found;
  const int named = TakeSeparatorLine(c);
  if (named >= 0 && NumbersHoldIt(named)) {
    found = {SheetFault::kBadSeparator, 1, 1, SheetColumn::kId};
  } else {
    c.separator = named >= 0 ? named : GuessSeparator(in);
    SheetLayout layout;
    found = ReadHeader(c, &layout);
    List list{head, rows};
    if (found.fault == SheetFault::kNone) found = ReadRows(c, text, layout, list);
  }
  if (text.tentative()) ReadToEnd(in);
  if (in.failed()) found = {SheetFault::kReadFailed};
  return found;
}

}  // namespace

SheetReading ReadSheet(os::File& file, node** head) {
  StudentsText text(file);
  SheetReading reading;
  for (;;) {
    *head = nullptr;
    reading.rows = 0;
    const Found found = ReadPass(text, head, &reading.rows);
    if (!text.contradicted()) {
      reading.fault = found.fault;
      reading.line = found.line;
      reading.field = found.field;
      reading.column = found.column;
      break;
    }
    FreeList(*head);
    if (!text.Restart()) {
      *head = nullptr;
      reading.fault = SheetFault::kReadFailed;
      return reading;
    }
  }
  reading.encoding = text.encoding();
  if (text.unavailable()) reading.fault = SheetFault::kNoMemory;
  if (reading.fault == SheetFault::kNone && IsUtf16(reading.encoding)) {
    reading.fault = SheetFault::kUtf16;
  }
  if (reading.fault != SheetFault::kNone) {
    FreeList(*head);
    *head = nullptr;
    reading.rows = 0;
  }
  return reading;
}
