#include "files/students_file.h"

#include <string_view>

#include "console/reader.h"
#include "files/file_status.h"
#include "files/journal.h"
#include "files/known_numbers.h"
#include "files/new_numbers.h"
#include "files/open_students.h"
#include "files/record_scan.h"
#include "files/row_writer.h"
#include "list/row.h"

namespace {

// What one field after the student number makes of the record line.
LineResult AfterField(ReadResult r) {
  if (r == ReadResult::kOk) return LineResult::kRecord;
  return r == ReadResult::kEnd ? LineResult::kCutShort : LineResult::kBad;
}
LineResult AfterField(NameResult r) {
  if (r == NameResult::kOk) return LineResult::kRecord;
  return r == NameResult::kEnd ? LineResult::kCutShort : LineResult::kBad;
}

}  // namespace

LineResult ReadRecordLine(Input& in, node* r) {
  if (ScanRecordLine(in, r)) return LineResult::kRecord;
  ReadResult id = ReadInt(in, &r->id);
  if (id == ReadResult::kEnd) return LineResult::kEnd;
  if (id != ReadResult::kOk) return LineResult::kBad;
  LineResult res = AfterField(ReadName(in, r->name));
  if (res == LineResult::kRecord) res = AfterField(ReadInt(in, &r->sex));
  if (res == LineResult::kRecord) res = AfterField(ReadInt(in, &r->age));
  if (res == LineResult::kRecord) res = AfterField(ReadFloat(in, &r->score));
  if (res == LineResult::kRecord) SkipSpaceThroughLine(in);
  return res;
}

namespace {

long FileSource(void* file, char* buf, std::size_t n) {
  return static_cast<os::File*>(file)->Read(buf, n);
}

void WriteBadLine(Console& io, const Input& in, text::Id ending) {
  char number[24];
  io.Write(text::kBadLine);
  io.Write(std::string_view(number, FormatCount(in.line_breaks + 1, number)));
  io.Line(ending);
}

}  // namespace

void RecoverAtStart(Console& io) {
  OpenStudents students(io);
  students.Open(OpenStudents::Use::kStart);
}

node* ReadFile(Console& io) {
  OpenStudents students(io);
  if (!students.Open(OpenStudents::Use::kLoad)) return nullptr;
  os::File& f = students.file();
  Input in(FileSource, &f, nullptr);
  if (in.Peek() < 0 && !in.failed()) {
    io.Line(text::kEmptyFile);
    TellLoaded(io, students.path(), 0);
    return nullptr;
  }
  node* head = nullptr;
  node* rear = nullptr;
  std::size_t rows = 0;
  bool whole = false;
  for (;;) {
    // The record is taken first and the row read straight into it: a copy
    // of a row just written field by field waits for those writes.  Without
    // memory the row is still read, to know whether there was one to lose.
    // At the end of the file no record is taken.
    if (in.Peek() < 0) {
      whole = !in.failed();
      break;
    }
    node* r = NewNode();
    node typed{};
    LineResult res = ReadRecordLine(in, r != nullptr ? r : &typed);
    if (res == LineResult::kEnd || res == LineResult::kBad || in.failed()) {
      FreeNode(r);
      if (res == LineResult::kBad && !in.failed()) WriteBadLine(io, in, text::kBadLineLoaded);
      whole = res == LineResult::kEnd && !in.failed();
      break;
    }
    if (r == nullptr) {
      io.Line(text::kLoadNoMemory);
      break;
    }
    (head == nullptr ? head : rear->next) = r;
    rear = r;
    students.Note(r->id);
    ++rows;
    if (res == LineResult::kCutShort) break;
  }
  if (in.failed()) io.Line(text::kLoadReadFailed);
  // The file's numbers are kept for a later append, if it read whole.
  students.EndReading(whole, rows);
  TellLoaded(io, students.path(), rows);
  return head;
}

namespace {

// Reads the student numbers of the whole file into `numbers`; false after
// one line saying why not.
bool ReadIds(Console& io, os::File& f, NewNumbers& numbers) {
  Input in(FileSource, &f, nullptr);
  // Only the number of each row is used: one scratch record serves them all.
  node row{};
  for (;;) {
    LineResult res = ReadRecordLine(in, &row);
    if (in.failed()) {
      io.Line(text::kAppendReadFailed);
      return false;
    }
    if (res == LineResult::kEnd) return true;
    if (res == LineResult::kBad) {
      WriteBadLine(io, in, text::kBadLineNotAppended);
      return false;
    }
    // A row written behind a cut-short record would become its missing fields.
    if (res == LineResult::kCutShort) {
      io.Line(text::kCutShortNotAppended);
      return false;
    }
    if (!numbers.AddFromFile(row.id)) {
      io.Line(text::kAppendNoMemory);
      return false;
    }
  }
}

// Writes the rows of the records that `numbers` appends, in list order.
bool WriteNewRows(RowWriter& out, const node* head, const NewNumbers& numbers,
                  bool line_break_first) {
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++pos) {
    if (!numbers.Appends(pos)) continue;
    if (line_break_first && !out.Add("\n", 1)) break;
    line_break_first = false;
    if (!out.AddRow(*r)) break;
  }
  return out.Finish();
}

}  // namespace

namespace {

// Writes the rows, through a journal where one can be made; false after one
// line saying that they could not be written, and the file then is as it was.
bool AppendRows(Console& io, OpenStudents& students, const node* head, const NewNumbers& numbers,
                bool line_break_first) {
  os::File& f = students.file();
  const uint64_t size = students.info().size;
  // The rows go to the journal first.  Where no journal can be made for lack
  // of permission (a directory the user may not write), they go straight to
  // the file, which a failure cuts back.  A name that is taken stops the
  // append: it never goes on unprotected for that.
  Journal journal;
  const Journal::Began began = journal.Begin(students.journal_path(), students.info());
  if (began == Journal::Began::kNameTaken) {
    io.Write(students.journal_path());
    io.Line(text::kUntrustedNotAppended);
    return false;
  }
  if (began == Journal::Began::kFailed) {
    io.Line(text::kAppendFailed);
    return false;
  }
  const bool journaled = began == Journal::Began::kReady;
  RowWriter out(journaled ? journal.rows() : f);
  bool ok = WriteNewRows(out, head, numbers, line_break_first);
  if (!journaled) {
    if (ok && out.wrote_any() && !f.Sync()) ok = false;
    if (!ok) {
      if (out.wrote_any()) f.Truncate(size);
      io.Line(text::kAppendFailed);
    }
    return ok;
  }
  if (ok && out.bytes() > 0) {
    if (!journal.Commit(size, out.bytes())) {
      ok = false;
    } else if (!journal.Apply(f, out.bytes())) {
      // Cut back; should even that fail, the journal stays and the next
      // command completes the append.
      if (!f.Truncate(size)) {
        io.Line(text::kAppendFailed);
        return false;
      }
      ok = false;
    }
  }
  journal.Discard();
  if (!ok) io.Line(text::kAppendFailed);
  return ok;
}

}  // namespace

bool AddFile(Console& io, const node* head) {
  OpenStudents students(io);
  if (!students.Open(OpenStudents::Use::kAppend)) return false;
  if (head == nullptr) {
    TellAppended(io, students.path(), head, 0);
    return true;
  }
  os::File& f = students.file();
  // The lock is held: the length read at opening stays the file's until the
  // rows.
  const uint64_t size = students.info().size;
  // Sized from the file: a row as the program writes it has 44 bytes.
  NewNumbers numbers(static_cast<std::size_t>(size / 40));
  // The file unchanged since it was read whole: its numbers are known.
  known::Numbers in_file;
  bool decided;
  if (students.KeptNumbers(&in_file)) {
    decided = numbers.Decide(head, &in_file);
  } else {
    if (!ReadIds(io, f, numbers)) return false;
    decided = numbers.Decide(head);
  }
  if (!decided) {
    io.Line(text::kAppendNoMemory);
    return false;
  }
  // Every number is there already: the file is not touched.
  if (numbers.appended() == 0) {
    TellAppended(io, students.path(), head, 0);
    return true;
  }
  students.WillChange();
  // A last byte that is not white space would run into the first new row.
  char last = '\n';
  if (size > 0 && f.ReadAt(&last, 1, size - 1) != 1) {
    io.Line(text::kAppendReadFailed);
    return false;
  }
  if (!AppendRows(io, students, head, numbers, !IsSpace(static_cast<unsigned char>(last)))) {
    return false;
  }
  TellAppended(io, students.path(), head, numbers.appended());
  return true;
}

bool DeleteFile(Console& io) {
  OpenStudents students(io);
  if (!students.Open(OpenStudents::Use::kClear)) return false;
  students.WillChange();
  os::File& f = students.file();
  if (!f.Truncate(0) || !f.Sync() || !f.Close()) {
    io.Line(text::kClearFailed);
    return false;
  }
  TellCleared(io, students.path());
  return true;
}
