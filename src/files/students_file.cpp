#include "files/students_file.h"

#include <string_view>

#include "console/reader.h"
#include "files/guard.h"
#include "files/journal.h"
#include "files/known_numbers.h"
#include "files/new_numbers.h"
#include "files/paths.h"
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

// Opens the students file and waits for its lock.  Anything but a regular
// file (a directory, a pipe) counts as not opened, so that no command waits
// on it.
bool OpenStudentsFile(Console& io, os::File& f, os::Mode mode) {
  os::Info info;
  if (!f.Open(kStudentsFile, mode, "students") || !f.GetInfo(&info) || !info.regular) return false;
  LockOrWait(io, f, text::kStudentsBusy);
  return true;
}

void WriteBadLine(Console& io, const Input& in, text::Id ending) {
  char number[24];
  io.Write(text::kBadLine);
  io.Write(std::string_view(number, FormatCount(in.line_breaks + 1, number)));
  io.Line(ending);
}

}  // namespace

void RecoverAtStart(Console& io) {
  if (!os::Exists(kJournalFile)) return;
  os::File f;
  if (!OpenStudentsFile(io, f, os::Mode::kReadAppend)) {
    io.Line(text::kRecoveryFailed);
    return;
  }
  HeldSignals hold;
  RecoverAppend(io, f);
}

node* ReadFile(Console& io) {
  known::Forget();
  os::File f;
  if (!OpenStudentsFile(io, f, os::Mode::kRead)) {
    io.Line(text::kNoFile);
    return nullptr;
  }
  if (os::Exists(kJournalFile)) {
    // The lock on `f` covers this second descriptor of the same file.
    os::File w;
    HeldSignals hold;
    if (!w.Open(kStudentsFile, os::Mode::kReadAppend, "students")) {
      io.Line(text::kRecoveryFailed);
    } else {
      RecoverAppend(io, w);
    }
  }
  // The file's numbers are kept for a later append, if it reads whole.
  os::Info before;
  const bool stamped = f.GetInfo(&before);
  Input in(FileSource, &f, nullptr);
  if (in.Peek() < 0 && !in.failed()) {
    io.Line(text::kEmptyFile);
    return nullptr;
  }
  known::Start();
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
    known::Note(r->id);
    ++rows;
    if (res == LineResult::kCutShort) break;
  }
  if (in.failed()) io.Line(text::kLoadReadFailed);
  os::Info after;
  if (whole && stamped && f.GetInfo(&after)) {
    known::Keep(before, after, rows);
  } else {
    known::Forget();
  }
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

void AddFile(Console& io, const node* head) {
  os::File f;
  if (!OpenStudentsFile(io, f, os::Mode::kReadAppend)) {
    io.Line(text::kAppendFailed);
    return;
  }
  HeldSignals hold;
  if (!RecoverAppend(io, f) || head == nullptr) return;
  // The lock is held: the length read here stays the file's until the rows.
  os::Info info;
  if (!f.GetInfo(&info)) {
    io.Line(text::kAppendFailed);
    return;
  }
  const uint64_t size = info.size;
  // Sized from the file: a row as the program writes it has 44 bytes.
  NewNumbers numbers(static_cast<std::size_t>(size / 40));
  // The file unchanged since it was read whole: its numbers are known.
  known::Numbers in_file;
  bool decided;
  if (known::Lookup(info, &in_file)) {
    decided = numbers.Decide(head, &in_file);
  } else {
    if (!ReadIds(io, f, numbers)) return;
    decided = numbers.Decide(head);
  }
  if (!decided) {
    io.Line(text::kAppendNoMemory);
    return;
  }
  // Every number is there already: the file is not touched.
  if (numbers.appended() == 0) return;
  // Past here the file changes, or is cut back: what a reading kept of it
  // no longer holds.
  known::Forget();
  // A last byte that is not white space would run into the first new row.
  char last = '\n';
  if (size > 0 && f.ReadAt(&last, 1, size - 1) != 1) {
    io.Line(text::kAppendReadFailed);
    return;
  }

  // The rows go to the journal first.  Where no journal can be made for lack
  // of permission (a directory the user may not write), they go straight to
  // the file, which a failure cuts back.
  Journal journal;
  const bool journaled = journal.Begin();
  if (!journaled && !os::LastErrorIsPermission()) {
    journal.Discard();
    io.Line(text::kAppendFailed);
    return;
  }
  RowWriter out(journaled ? journal.rows() : f);
  bool ok = WriteNewRows(out, head, numbers, !IsSpace(static_cast<unsigned char>(last)));
  if (!journaled) {
    if (ok && out.wrote_any() && !f.Sync()) ok = false;
    if (!ok) {
      if (out.wrote_any()) f.Truncate(size);
      io.Line(text::kAppendFailed);
    }
    return;
  }
  if (ok && out.bytes() > 0) {
    if (!journal.Commit(size, out.bytes())) {
      ok = false;
    } else if (!journal.Apply(f, out.bytes())) {
      // Cut back; should even that fail, the journal stays and the next
      // command completes the append.
      if (!f.Truncate(size)) {
        io.Line(text::kAppendFailed);
        return;
      }
      ok = false;
    }
  }
  journal.Discard();
  if (!ok) io.Line(text::kAppendFailed);
}

void DeleteFile(Console& io) {
  os::File f;
  if (!OpenStudentsFile(io, f, os::Mode::kReadAppend)) {
    io.Line(text::kClearFailed);
    return;
  }
  HeldSignals hold;
  known::Forget();
  if (!RecoverAppend(io, f)) return;
  if (!f.Truncate(0) || !f.Sync() || !f.Close()) io.Line(text::kClearFailed);
}
