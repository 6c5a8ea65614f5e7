#include "files/students_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/reader.h"
#include "files/fd.h"
#include "files/id_set.h"
#include "files/paths.h"
#include "list/build.h"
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
  ReadResult id = ReadInt(in, &r->id);
  if (id == ReadResult::kEnd) return LineResult::kEnd;
  if (id != ReadResult::kOk) return LineResult::kBad;
  LineResult res = AfterField(ReadName(in, r->name));
  if (res == LineResult::kRecord) res = AfterField(ReadInt(in, &r->sex));
  if (res == LineResult::kRecord) res = AfterField(ReadInt(in, &r->age));
  if (res == LineResult::kRecord) res = AfterField(ReadFloat(in, &r->score));
  if (res == LineResult::kRecord) SkipSpace(in);
  return res;
}

namespace {

// Opens the students file with `flags`.  Anything but a regular file (a
// directory, a pipe) counts as not opened, so that no command waits on it.
int OpenStudentsFile(int flags) {
  int fd = ::open(kStudentsFile, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void WriteBadLine(Console& io, const Input& in, text::Id ending) {
  io.Write(text::kBadLine);
  io.Write(std::to_string(in.line_breaks + 1));
  io.Line(ending);
}

}  // namespace

node* ReadFile(Console& io) {
  Fd fd(OpenStudentsFile(O_RDONLY));
  if (!fd.ok()) {
    io.Line(text::kNoFile);
    return nullptr;
  }
  Input in(fd.get(), nullptr);
  if (in.Peek() < 0 && !in.failed()) {
    io.Line(text::kEmptyFile);
    return nullptr;
  }
  node* head = nullptr;
  node* rear = nullptr;
  for (;;) {
    node typed{};
    LineResult res = ReadRecordLine(in, &typed);
    if (res == LineResult::kEnd || in.failed()) break;
    if (res == LineResult::kBad) {
      WriteBadLine(io, in, text::kBadLineLoaded);
      break;
    }
    node* r = NewNode();
    if (r == nullptr) {
      io.Line(text::kLoadNoMemory);
      break;
    }
    CopyPayload(*r, typed);
    (head == nullptr ? head : rear->next) = r;
    rear = r;
    if (res == LineResult::kCutShort) break;
  }
  if (in.failed()) io.Line(text::kLoadReadFailed);
  return head;
}

void AddFile(Console& io, const node* head) {
  Fd fd(OpenStudentsFile(O_RDWR | O_CREAT | O_APPEND));
  if (!fd.ok()) {
    io.Line(text::kAppendFailed);
    return;
  }
  if (head == nullptr) return;

  IdSet ids;
  Input in(fd.get(), nullptr);
  for (;;) {
    node row{};
    LineResult res = ReadRecordLine(in, &row);
    if (in.failed()) {
      io.Line(text::kAppendReadFailed);
      return;
    }
    if (res == LineResult::kEnd) break;
    if (res == LineResult::kBad) {
      WriteBadLine(io, in, text::kBadLineNotAppended);
      return;
    }
    // A row written behind a cut-short record would become its missing fields.
    if (res == LineResult::kCutShort) {
      io.Line(text::kCutShortNotAppended);
      return;
    }
    bool added;
    if (!ids.Insert(row.id, &added)) {
      io.Line(text::kAppendNoMemory);
      return;
    }
  }

  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    io.Line(text::kAppendFailed);
    return;
  }
  const off_t size = st.st_size;
  // A last byte that is not white space would run into the first new row.
  char last = '\n';
  if (size > 0 && ::pread(fd.get(), &last, 1, size - 1) != 1) {
    io.Line(text::kAppendReadFailed);
    return;
  }
  bool pending_break = !IsSpace(static_cast<unsigned char>(last));

  RowWriter out(fd.get());
  auto give_up = [&](text::Id why) {
    // Should the cut itself fail there is nothing more to do; the message
    // still tells the user that the append did not happen.
    if (out.wrote_any()) TruncateFile(fd.get(), size);
    io.Line(why);
  };
  for (const node* r = head; r != nullptr; r = r->next) {
    bool added;
    if (!ids.Insert(r->id, &added)) return give_up(text::kAppendNoMemory);
    if (!added) continue;
    if (pending_break) {
      out.Add("\n", 1);
      pending_break = false;
    }
    char row[kMaxRow];
    if (!out.Add(row, FormatRow(*r, row))) return give_up(text::kAppendFailed);
  }
  if (!out.Finish() || (out.wrote_any() && !SyncFile(fd.get()))) {
    return give_up(text::kAppendFailed);
  }
}

void DeleteFile(Console& io) {
  Fd fd(OpenStudentsFile(O_WRONLY | O_CREAT));
  if (!fd.ok() || !TruncateFile(fd.get(), 0) || !fd.Close()) io.Line(text::kClearFailed);
}

void LoadCommand(Session& s) { ReplaceList(s, ReadFile(s.io)); }

void AppendCommand(Session& s) { AddFile(s.io, s.head); }

void ClearCommand(Session& s) { DeleteFile(s.io); }
