#include "files/students_file.h"

#include <string_view>

#include "base/decimal.h"
#include "charset/gbk.h"
#include "console/reader.h"
#include "console/status.h"
#include "files/journal/journal.h"
#include "files/numbers/new_numbers.h"
#include "files/rows/record_line.h"
#include "files/rows/row_writer.h"
#include "files/status/file_status.h"
#include "files/students/open_students.h"
#include "files/students/reading.h"
#include "list/row.h"

void RecoverAtStart(Console& io) {
  OpenStudents students(io);
  students.Open(OpenStudents::Use::kStart);
}

namespace {

// ReadFile, telling in *whole whether the file read to its end (or held no
// text).
node* Load(Console& io, bool* whole) {
  *whole = false;
  OpenStudents students(io);
  if (!students.Open(OpenStudents::Use::kLoad)) return nullptr;
  node* head = nullptr;
  const FileReading reading = LoadRecords(students, &head);
  switch (reading.end) {
    case FileReading::End::kEmpty:
      io.Line(text::kEmptyFile);
      break;
    case FileReading::End::kUtf16:
      SayUtf16(io, reading.encoding, true);
      break;
    case FileReading::End::kBad:
      SayBadRecord(io, reading, true);
      break;
    case FileReading::End::kNoMemory:
      io.Line(text::kLoadNoMemory);
      break;
    case FileReading::End::kFailed:
      io.Line(text::kLoadReadFailed);
      break;
    case FileReading::End::kWhole:
    case FileReading::End::kCutShort:
      break;
  }
  // The file's numbers are kept for a later append, if it read whole.
  students.EndReading(reading.end == FileReading::End::kWhole, reading.encoding);
  // A UTF-16 file is not read at all: no count of rows would be true.
  if (reading.end == FileReading::End::kUtf16) {
    TellNotLoaded(io, students.path(), NotLoaded::kNotRead);
  } else {
    TellLoaded(io, students.path(), reading.rows);
  }
  *whole = reading.end == FileReading::End::kWhole || reading.end == FileReading::End::kEmpty;
  return head;
}

}  // namespace

node* ReadFile(Console& io) {
  bool whole;
  return Load(io, &whole);
}

bool ReadWholeFile(Console& io, node** head) {
  bool whole;
  *head = Load(io, &whole);
  if (whole) return true;
  FreeList(*head);
  *head = nullptr;
  return false;
}

namespace {

// Says why an append cannot go on after reading the file's numbers, if it
// cannot: true when it can.
bool CanAppendAfter(Console& io, const FileReading& reading) {
  switch (reading.end) {
    case FileReading::End::kWhole:
    case FileReading::End::kEmpty:
      return true;
    case FileReading::End::kFailed:
      io.Line(text::kAppendReadFailed);
      return false;
    case FileReading::End::kBad:
      SayBadRecord(io, reading, false);
      return false;
    // A row written behind a cut-short record would become its missing fields.
    case FileReading::End::kCutShort:
      io.Line(text::kCutShortNotAppended);
      return false;
    case FileReading::End::kNoMemory:
      io.Line(text::kAppendNoMemory);
      return false;
    case FileReading::End::kUtf16:
      SayUtf16(io, reading.encoding, false);
      return false;
  }
  return false;
}

// Whether every name the append writes has a UTF-8 form; false after one
// line naming the record whose name has none.
bool NamesHaveUtf8(Console& io, const node* head, const NewNumbers& numbers) {
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++pos) {
    if (!numbers.Appends(pos)) continue;
    char utf8[3 * kNameSize];
    std::size_t made;
    const charset::Answer a = charset::Utf8Of(r->name, utf8, &made);
    if (a == charset::Answer::kFound) continue;
    if (a == charset::Answer::kUnavailable) {
      io.Line(text::kAppendNoMemory);
      return false;
    }
    char number[24];
    io.Write(text::kNameNoUtf8);
    io.Write(std::string_view(number, DecimalOf(r->id, number)));
    io.Line(text::kNameNoUtf8End);
    return false;
  }
  return true;
}

// How the appended bytes are laid out.
struct Layout {
  bool utf8 = false;
  bool crlf = false;
  bool mark = false;              // a UTF-8 byte-order mark goes first
  bool line_break_first = false;  // the file's last byte would run into the first row
};

// Writes the rows of the records that `numbers` appends, in list order.
bool WriteNewRows(RowWriter& out, const node* head, const NewNumbers& numbers, Layout layout) {
  if (layout.mark) out.Add(kUtf8Bom, kUtf8BomBytes);
  std::size_t pos = 0;
  for (const node* r = head; r != nullptr; r = r->next, ++pos) {
    if (!numbers.Appends(pos)) continue;
    if (layout.line_break_first && !(layout.crlf ? out.Add("\r\n", 2) : out.Add("\n", 1))) break;
    layout.line_break_first = false;
    if (!out.AddRow(*r)) break;
  }
  return out.Finish();
}

// Whether the last line break among the file's last bytes, from `start` to
// `size`, is a CR LF; false when there is none or it cannot be read.
bool EndsLinesInCrLf(os::File& f, uint64_t start, uint64_t size) {
  char tail[4096];
  const uint64_t from = size - start > sizeof tail ? size - sizeof tail : start;
  const long got = f.ReadAt(tail, static_cast<std::size_t>(size - from), from);
  if (got <= 0) return false;
  for (long i = got - 1; i >= 0; --i) {
    if (tail[i] != '\n') continue;
    if (i > 0) return tail[i - 1] == '\r';
    char before;
    return from > start && f.ReadAt(&before, 1, from - 1) == 1 && before == '\r';
  }
  return false;
}

// What the file this session emptied was written in, when it is that file
// and still empty.
const FileMemory::Form* ClearedForm(const FileMemory& memory, const os::Info& now) {
  const FileMemory::Form& c = memory.cleared;
  if (!c.known || now.size != 0 || c.device != now.device || c.inode != now.inode) return nullptr;
  return &c;
}

// Writes the rows, through a journal where one can be made; false after one
// line saying that they could not be written, and the file then is as it was.
bool AppendRows(Console& io, OpenStudents& students, const node* head, const NewNumbers& numbers,
                Layout layout) {
  os::File& f = students.file();
  const uint64_t size = students.info().size;
  // The rows go to the journal first.  Where no journal can be made for lack
  // of permission (a directory the user may not write) or of a name the file
  // system takes, they go straight to the file, which a failure cuts back.
  // A name that is taken stops the append: it never goes on unprotected for
  // that.
  Journal journal;
  const Journal::Began began = journal.Begin(students.journal_path(), students.info());
  if (began == Journal::Began::kNameTaken) {
    students.SayUntrusted(OpenStudents::Use::kAppend);
    return false;
  }
  if (began == Journal::Began::kFailed) {
    students.SayAppendFailed();
    return false;
  }
  const bool journaled = began == Journal::Began::kReady;
  RowWriter out(journaled ? journal.rows() : f, layout.utf8, journaled ? &journal.sum() : nullptr,
                layout.crlf);
  bool ok = WriteNewRows(out, head, numbers, layout);
  if (!journaled) {
    if (ok && out.wrote_any() && !f.Sync()) ok = false;
    if (!ok) {
      if (out.wrote_any()) f.Truncate(size);
      students.SayAppendFailed();
    }
    return ok;
  }
  Journal::Applied applied = Journal::Applied::kDone;
  if (ok && out.bytes() > 0) {
    if (!journal.Commit(out.bytes())) {
      ok = false;
    } else if ((applied = journal.Apply(f, students.path(), out.bytes())) !=
               Journal::Applied::kDone) {
      // Cut back where anything was written; should even that fail, the
      // journal stays and the next command completes the append.
      os::Info now;
      if (!f.GetInfo(&now) || (now.size != size && !f.Truncate(size))) {
        students.SayAppendFailed();
        return false;
      }
      ok = false;
    }
  }
  journal.Discard();
  if (!ok) {
    if (applied == Journal::Applied::kOtherBytes) {
      io.Line(text::kAppendOtherBytes);
    } else {
      students.SayAppendFailed();
    }
  }
  return ok;
}

}  // namespace

bool AddFile(Console& io, const node* head, FileMemory& memory, SkippedRows* skipped) {
  OpenStudents students(io);
  if (!students.Open(OpenStudents::Use::kAppend)) return false;
  if (head == nullptr) {
    skipped->HoldAll();
    TellAppended(io, students.path(), head, 0, skipped->kinds());
    return true;
  }
  os::File& f = students.file();
  // The lock is held: the length read at opening stays the file's until the
  // rows.
  const uint64_t size = students.info().size;
  // Sized from the file, as if all its rows were as the program writes
  // them, the shortest (list/row.h).
  NewNumbers numbers(static_cast<std::size_t>(size / kRowBytes));
  // The file unchanged since it was read whole: its numbers, and its
  // encoding, are known.
  Encoding encoding;
  bool decided;
  if (FileNumbers* in_file = students.KeptNumbers(&encoding)) {
    decided = numbers.Decide(head, in_file);
  } else {
    const FileReading reading = ReadNumbers(f, numbers);
    if (!CanAppendAfter(io, reading)) return false;
    encoding = reading.encoding;
    decided = numbers.Decide(head);
  }
  if (!decided) {
    io.Line(text::kAppendNoMemory);
    students.RemoveIfMade();
    return false;
  }
  // Someone reads what was skipped, and why.
  const bool telling = StatusWanted(io);
  if (numbers.appended() == numbers.records()) {
    skipped->HoldAll();
  } else if (telling || skipped->wanted()) {
    skipped->Classify(f, head, numbers);
  }
  // Every number is there already: the file is not touched.
  if (numbers.appended() == 0) {
    TellAppended(io, students.path(), head, 0, skipped->kinds());
    return true;
  }
  Layout layout;
  const FileMemory::Form* cleared = telling ? ClearedForm(memory, students.info()) : nullptr;
  if (cleared != nullptr) {
    encoding = cleared->encoding;
    layout.crlf = cleared->crlf;
    layout.mark = encoding == Encoding::kUtf8WithBom;
  }
  layout.utf8 = IsUtf8(encoding);
  if (layout.utf8 && !NamesHaveUtf8(io, head, numbers)) return false;
  students.WillChange();
  // A last byte that is not white space would run into the first new row;
  // a byte-order mark alone is no row.
  const uint64_t text_start = encoding == Encoding::kUtf8WithBom ? kUtf8BomBytes : 0;
  char last = '\n';
  if (size > text_start && f.ReadAt(&last, 1, size - 1) != 1) {
    io.Line(text::kAppendReadFailed);
    return false;
  }
  layout.line_break_first = !IsSpace(static_cast<unsigned char>(last));
  if (telling && cleared == nullptr) layout.crlf = EndsLinesInCrLf(f, text_start, size);
  if (!AppendRows(io, students, head, numbers, layout)) {
    students.RemoveIfMade();
    return false;
  }
  if (cleared != nullptr) memory.cleared = {};
  TellAppended(io, students.path(), head, numbers.appended(), skipped->kinds());
  return true;
}

namespace {

// Reads nothing into anything: for a reading that only tells the encoding.
class NoRows final : public RowVisitor {
 public:
  bool operator()(const node&) override { return true; }
  bool restart() override { return true; }
};

// What the file open in `students` is written in, into `form`, if it holds
// text that reads whole.
void KeepForm(OpenStudents& students, FileMemory::Form* form) {
  os::File& f = students.file();
  const os::Info& info = students.info();
  NoRows none;
  const FileReading reading = ReadRows(f, none);
  if (reading.end != FileReading::End::kWhole || IsUtf16(reading.encoding)) return;
  const uint64_t text_start = reading.encoding == Encoding::kUtf8WithBom ? kUtf8BomBytes : 0;
  if (info.size <= text_start) return;
  *form = {true, info.device, info.inode, reading.encoding,
           EndsLinesInCrLf(f, text_start, info.size)};
}

}  // namespace

bool DeleteFile(Console& io, FileMemory& memory) {
  OpenStudents students(io);
  if (!students.Open(OpenStudents::Use::kClear)) return false;
  // A file emptied already keeps what an earlier clear kept of it.
  if (StatusWanted(io) && students.info().size > 0) {
    memory.cleared = {};
    KeepForm(students, &memory.cleared);
  }
  students.WillChange();
  os::File& f = students.file();
  if (!f.Truncate(0) || !f.Sync() || !f.Close()) {
    io.Line(text::kClearFailed);
    return false;
  }
  TellCleared(io, students.path());
  return true;
}
