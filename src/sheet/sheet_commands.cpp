/*
 * Runs the two sheet conversions from start to end and turns each outcome into one filled line of
 * text and an exit status. An import opens the sheet, reads it whole into a list, closes it, and
 * only then hands the list to the students file's append; a fault found while reading ends it
 * before that file is touched. An export goes the other way: it loads the students file into a
 * list, then lets the replace routine call back to stream that list out as CSV. Each command holds
 * its list until its closing line is written, since that line counts the records, and then frees
 * it.
 */
#include "sheet/sheet_commands.h"

#include <string_view>

#include "console/status.h"
#include "files/export/replace_file.h"
#include "files/names/names.h"
#include "files/names/paths.h"
#include "files/students/skipped_rows.h"
#include "files/students_file.h"
#include "list/query.h"
#include "sheet/columns.h"
#include "sheet/read_sheet.h"
#include "sheet/write_sheet.h"

namespace {

long long Count(std::size_t n) { return static_cast<long long>(n); }

void Say(Console& io, std::initializer_list<text::Id> pieces,
         std::initializer_list<StatusArg> args) {
  WriteFilled(io.out, pieces, args);
  io.out.Put('\n');
}

// Covers the five columns, kScore through the return after the switch, so that every path returns
// a text.
text::Id ColumnName(SheetColumn column) {
  switch (column) {
    case SheetColumn::kId:
      return text::kColumnId;
    case SheetColumn::kName:
      return text::kColumnName;
    case SheetColumn::kSex:
      return text::kColumnSex;
    case SheetColumn::kAge:
      return text::kColumnAge;
    case SheetColumn::kScore:
      break;
  }
  return text::kColumnScore;
}

// What is wrong with a cell, after kImportAt; kCount for a fault that has no
// cell.
text::Id CellFault(SheetFault fault) {
  switch (fault) {
    case SheetFault::kEmptyCell:
      return text::kImportEmptyCell;
    case SheetFault::kNotNumber:
      return text::kImportNotNumber;
    case SheetFault::kOutOfRange:
      return text::kImportOutOfRange;
    case SheetFault::kTwoWords:
      return text::kImportTwoWords;
    case SheetFault::kNameHasNul:
      return text::kImportNameHasNul;
    case SheetFault::kNameNotGbk:
      return text::kImportNameNotGbk;
    case SheetFault::kNameTooLong:
      return text::kImportNameTooLong;
    case SheetFault::kColumnTwice:
      return text::kImportColumnTwice;
    // The faults without a cell, kMissingColumn among them: its field is 0, which has no column
    // letters.
    default:
      return text::kCount;
  }
}

// The line for a sheet that was not read, or a row of it that cannot become
// a record.
void SayRefusal(Console& io, const char* path, const SheetReading& r) {
  const StatusArg sheet = StatusArg::Name(path);
  const text::Id cell = CellFault(r.fault);
  if (cell != text::kCount) {
    char letters[kMaxColumnLetters];
    // The view points into `letters`, so the line must be written before this block ends.
    const std::string_view column(letters, ColumnLetters(r.field, letters));
    Say(io, {text::kImportAt, cell}, {sheet, r.line, column, text::Get(ColumnName(r.column))});
    return;
  }
  switch (r.fault) {
    case SheetFault::kMissingColumn:
      Say(io, {text::kImportMissingColumn}, {sheet, r.line, text::Get(ColumnName(r.column))});
      return;
    case SheetFault::kBadSeparator:
      Say(io, {text::kImportBadSeparator}, {sheet});
      return;
    case SheetFault::kUtf16:
      Say(io, {text::kImportUtf16},
          {sheet, std::string_view(r.encoding == Encoding::kUtf16Le ? "LE" : "BE")});
      return;
    case SheetFault::kReadFailed:
      Say(io, {text::kImportReadFailed}, {sheet});
      return;
    // Reached by kNoMemory: the cell faults have returned above, and ImportSheet never passes
    // kNone.
    default:
      Say(io, {text::kImportNoMemory}, {});
      return;
  }
}

// Opens the sheet at `path` for reading: a regular file only, never waiting
// on a pipe or a device, a link followed as names.h allows.  False after
// one line saying why not.
bool OpenSheet(Console& io, const char* path, os::File* file) {
  AtName at;
  switch (const Refused why =
              OpenAtName(path, os::Mode::kRead, os::Role::kSheet, false, file, &at)) {
    case Refused::kNone:
      return true;
    case Refused::kMissing:
      Say(io, {text::kImportNoFile}, {StatusArg::Name(path)});
      return false;
    case Refused::kFailed:
      Say(io, {text::kImportNotRead}, {StatusArg::Name(path)});
      return false;
    // The remaining refusals are worded by SayRefused, which takes the place that OpenAtName
    // filled in `at`.
    default:
      SayRefused(io, why, at, Stopped::kImport);
      return false;
  }
}

// The line of an import that added the rows of the list at `head` whose
// numbers the students file lacked: how many, and what it skipped, as
// `skipped` sorted them out.
void TellImported(Output& out, const char* path, const node* head, const SkippedKinds& skipped) {
  const StatusArg sheet = StatusArg::Name(path);
  const StatusArg students = StatusArg::Name(kStudentsFile);
  if (!skipped.known) {
    WriteFilled(out, {text::kImportedUntold}, {sheet, students});
    out.Put('\n');
    return;
  }
  // The rows skipped for all three reasons; what is left of the list was added. With 30 rows, 2
  // the same and 1 changed, skipping is 3 and the line tells of 27.
  const std::size_t skipping = skipped.same.count + skipped.changed.count + skipped.repeated.count;
  // Room for the opening piece and one for each of three kinds; the piece for nothing skipped
  // appears only when no kind does.
  text::Id pieces[4] = {text::kImported};
  // Three arguments come first and each kind adds two, so 3 + 3 * 2 = 9 is the most. A new kind
  // needs both arrays enlarged.
  StatusArg args[9] = {sheet, students,
                       Count(static_cast<std::size_t>(Population(head)) - skipping)};
  std::size_t np = 1;
  std::size_t na = 3;
  if (skipping == 0) pieces[np++] = text::kImportSkippedNone;
  const struct {
    const SkippedKinds::Kind& kind;
    text::Id text;
  } kinds[] = {{skipped.same, text::kImportSkippedSame},
               {skipped.changed, text::kImportSkippedChanged},
               {skipped.repeated, text::kImportSkippedRepeated}};
  for (const auto& k : kinds) {
    // Piece and arguments are added together or not at all, which keeps the arguments in step with
    // the pieces that use them.
    if (k.kind.count == 0) continue;
    pieces[np++] = k.text;
    args[na++] = Count(k.kind.count);
    args[na++] = StatusArg::Numbers(k.kind.first, k.kind.count);
  }
  WriteFilled(out, std::span<const text::Id>(pieces, np), std::span<const StatusArg>(args, na));
  out.Put('\n');
}

// What the export writes, and what stopped it.
struct Sheet {
  Console& io;
  const node* head;
};

// The callback ReplaceFileAt is given: `context` is the Sheet that ExportSheet passed beside it.
// The lambda captures nothing, so the file reaches it as WriteSheet's own context.
bool WriteSheetTo(void* context, os::File& f) {
  const Sheet& sheet = *static_cast<const Sheet*>(context);
  const SheetWriting w = WriteSheet(
      sheet.head,
      [](void* file, const char* bytes, std::size_t n) {
        return static_cast<os::File*>(file)->WriteAll(bytes, n);
      },
      &f);
  // Said before the line of the file left as it was.
  if (w.end == SheetWriting::End::kNameNotGbk) {
    Say(sheet.io, {text::kSheetNameNoUtf8}, {static_cast<long long>(w.record->id)});
  }
  // Any other end, a failed write or no memory, counts as failure too, though only the name fault
  // gets a line here.
  return w.end == SheetWriting::End::kWritten;
}

constexpr ReplaceTexts kSheetTexts = {text::kSheetBusy, text::kSheetFailed, text::kSheetNotCreated,
                                      text::kSheetInPlaceFailed};

}  // namespace

int ImportSheet(Console& io, Output& out, const char* path) {
  os::File file;
  if (!OpenSheet(io, path, &file)) return 1;
  node* head = nullptr;
  const SheetReading reading = ReadSheet(file, &head);
  file.Close();
  // On a fault ReadSheet has already released its records and left `head` null, so there is
  // nothing to free.
  if (reading.fault != SheetFault::kNone) {
    SayRefusal(io, path, reading);
    return 1;
  }
  SkippedRows skipped;
  // Asked for before AddFile runs, as the kinds are read from `skipped` right after it.
  skipped.Want();
  FileMemory memory;
  const bool added = AddFile(io, head, memory, &skipped);
  if (added) TellImported(out, path, head, skipped.kinds());
  FreeList(head);
  return added ? 0 : 1;
}

int ExportSheet(Console& io, Output& out, const char* path) {
  node* head = nullptr;
  if (!ReadWholeFile(io, &head)) {
    io.Line(text::kSheetNotLoaded);
    return 1;
  }
  Sheet sheet{io, head};
  AtName at;
  const bool written =
      ReplaceFileAt(io, path, os::Role::kSheet, kSheetTexts, WriteSheetTo, &sheet, &at);
  if (written) {
    WriteFilled(out, {text::kSheetExported},
                {StatusArg::Name(kStudentsFile), static_cast<long long>(Population(head)),
                 StatusArg::Name(path)});
    out.Put('\n');
  }
  FreeList(head);
  return written ? 0 : 1;
}
