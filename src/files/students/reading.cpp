#include "files/students/reading.h"

#include <string_view>

#include "base/decimal.h"
#include "console/input.h"
#include "files/students/students_text.h"
#include "list/row.h"
#include "text/catalog.h"

namespace {

using End = FileReading::End;

// Reads on to the end of the file, for the rest of it to settle the
// encoding.
void ReadToEnd(Input& in) {
  while (in.Peek() >= 0) in.Advance(in.Buffered().size());
}

bool Unreadable(LineResult res) {
  return res == LineResult::kBad || res == LineResult::kNameNotGbk;
}

void LoadPass(OpenStudents& students, StudentsText& text, node** list, FileReading* got) {
  Input in(StudentsText::Read, &text, nullptr);
  text.MarkInto(&in.marks_unconvertible);
  if (in.Peek() < 0) {
    got->end = in.failed() ? End::kFailed : IsUtf16(text.encoding()) ? End::kUtf16 : End::kEmpty;
    return;
  }
  // Kept here, not through the pointers, for the loop that runs for every
  // row.
  node* head = nullptr;
  node* rear = nullptr;
  std::size_t rows = 0;
  RecordStart start;
  End end;
  LineResult res = LineResult::kEnd;
  for (;;) {
    // The record is taken first and the row read straight into it: a copy
    // of a row just written field by field waits for those writes.  Without
    // memory the row is still read, to know whether there was one to lose.
    // At the end of the file no record is taken.
    if (in.Peek() < 0) {
      end = in.failed() ? End::kFailed : End::kWhole;
      break;
    }
    node* r = NewNode();
    node typed{};
    res = ReadRecordLine(in, r != nullptr ? r : &typed, &start);
    if (in.failed() || res == LineResult::kEnd || Unreadable(res)) {
      FreeNode(r);
      end = in.failed() ? End::kFailed : res == LineResult::kEnd ? End::kWhole : End::kBad;
      break;
    }
    if (r == nullptr) {
      end = End::kNoMemory;
      break;
    }
    (head == nullptr ? head : rear->next) = r;
    rear = r;
    students.Note(r->id);
    ++rows;
    if (res == LineResult::kCutShort) {
      end = End::kCutShort;
      break;
    }
  }
  *list = head;
  got->end = end;
  got->bad = res;
  got->start = start;
  got->rows = rows;
  if (end != End::kWhole && end != End::kFailed && text.tentative()) ReadToEnd(in);
}

// Hands each record of the file to `take`, which returns false when memory
// ran out.
template <typename Take>
void RowsPass(StudentsText& text, Take& take, FileReading* got) {
  Input in(StudentsText::Read, &text, nullptr);
  text.MarkInto(&in.marks_unconvertible);
  // One scratch record serves them all.
  node row{};
  for (;;) {
    const LineResult res = ReadRecordLine(in, &row, &got->start);
    if (in.failed()) {
      got->end = End::kFailed;
      return;
    }
    if (res == LineResult::kEnd) {
      got->end = IsUtf16(text.encoding()) ? End::kUtf16 : End::kWhole;
      return;
    }
    if (Unreadable(res)) {
      got->end = End::kBad;
      got->bad = res;
      break;
    }
    if (res == LineResult::kCutShort) {
      got->end = End::kCutShort;
      break;
    }
    if (!take(row)) {
      got->end = End::kNoMemory;
      return;
    }
    ++got->rows;
  }
  if (text.tentative()) ReadToEnd(in);
}

// How a pass ended, once the text is known to have been read in the right
// encoding or not.
FileReading Settle(StudentsText& text, FileReading got) {
  got.encoding = text.encoding();
  // The system could not convert: for want of memory for its converter.
  if (text.unavailable()) got.end = End::kNoMemory;
  if (got.end == End::kBad && got.bad == LineResult::kNameNotGbk &&
      got.encoding == Encoding::kUtf8WithBom) {
    got.marked_not_utf8 = text.FirstLineNotUtf8() == got.start.name_line;
  }
  return got;
}

FileReading Failed() {
  FileReading got;
  got.end = End::kFailed;
  return got;
}

}  // namespace

FileReading LoadRecords(OpenStudents& students, node** head) {
  StudentsText text(students.file());
  for (;;) {
    FileReading got;
    *head = nullptr;
    LoadPass(students, text, head, &got);
    if (!text.contradicted()) return Settle(text, got);
    FreeList(*head);
    *head = nullptr;
    if (!text.Restart()) return Failed();
    students.ReadAgain();
  }
}

FileReading ReadNumbers(os::File& f, NewNumbers& numbers) {
  StudentsText text(f);
  // Only the number of each row is used.
  auto take = [&numbers](const node& row) { return numbers.AddFromFile(row.id); };
  for (;;) {
    FileReading got;
    RowsPass(text, take, &got);
    if (!text.contradicted()) return Settle(text, got);
    numbers.ForgetFileNumbers();
    if (!text.Restart()) return Failed();
  }
}

FileReading ReadRows(os::File& f, RowVisitor& visit) {
  StudentsText text(f);
  for (;;) {
    FileReading got;
    RowsPass(text, visit, &got);
    if (!text.contradicted()) return Settle(text, got);
    if (!visit.restart()) return Failed();
    if (!text.Restart()) return Failed();
  }
}

void SayBadRecord(Console& io, const FileReading& reading, bool loading) {
  char number[24];
  io.Write(text::kBadLine);
  io.Write(std::string_view(number, DecimalOf(reading.start.line, number)));
  if (reading.marked_not_utf8) {
    io.Line(loading ? text::kMarkedNotUtf8Loaded : text::kMarkedNotUtf8NotAppended);
  } else if (reading.bad == LineResult::kNameNotGbk) {
    io.Line(loading ? text::kNameNotGbkLoaded : text::kNameNotGbkNotAppended);
  } else if (reading.start.commas) {
    io.Line(loading ? text::kCommasLoaded : text::kCommasNotAppended);
  } else if (reading.start.after_record) {
    io.Line(loading ? text::kAfterRecordLoaded : text::kAfterRecordNotAppended);
  } else {
    io.Line(loading ? text::kBadLineLoaded : text::kBadLineNotAppended);
  }
}

void SayUtf16(Console& io, Encoding encoding, bool loading) {
  io.Write(text::kUtf16File);
  io.Write(encoding == Encoding::kUtf16Le ? "LE" : "BE");
  io.Line(loading ? text::kUtf16NotLoaded : text::kUtf16NotAppended);
}
