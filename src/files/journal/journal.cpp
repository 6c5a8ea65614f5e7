#include "files/journal/journal.h"

#include <cstdio>
#include <cstring>

#include "base/mix.h"
#include "console/status.h"
#include "files/names/ownership.h"
#include "text/catalog.h"

namespace {

// The journal: a header (a magic word and the students file's length before
// the append), the rows, and a trailer that commits them (a magic word, the
// rows' length, their checksum, and a check over the three numbers).  All
// numbers are little-endian, so that a journal means the same on every
// system.
constexpr char kMagic[8] = {'S', 'R', 'J', 'O', 'U', 'R', 'N', '2'};
constexpr char kCommitted[8] = {'S', 'R', 'J', 'D', 'O', 'N', 'E', '2'};
constexpr std::size_t kHeader = 16;
constexpr std::size_t kTrailer = 32;
// The journal an earlier version wrote: its header held the lengths and a
// check over them, and was written last, over zeros.
constexpr char kMagicBefore[8] = {'S', 'R', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::size_t kHeaderBefore = 32;

constexpr std::size_t kChunk = 1 << 16;
constexpr uint32_t kGroupWrite = 0020;
constexpr uint32_t kOthersWrite = 0002;

void PutU64(char* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(v >> (8 * i));
}
uint64_t GetU64(const char* at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  return v;
}
uint64_t Check(uint64_t old_length, uint64_t rows_length, uint64_t rows_sum) {
  return Mix64(Mix64(Mix64(0x9E3779B97F4A7C15ull ^ old_length) ^ rows_length) ^ rows_sum);
}
uint64_t CheckBefore(uint64_t old_length, uint64_t rows_length) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ old_length;
  h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull ^ rows_length;
  return (h ^ (h >> 29)) * 0x94D049BB133111EBull;
}

// Whether the journal `j` could have been written only by those who may
// write the students file `s`.  Its owner may always change its bits, so the
// owner must be the user or the file's.
bool Trusted(const os::Info& j, const os::Info& s) {
  if (!j.regular || j.links != 1) return false;
  if (j.uid != os::UserId() && j.uid != s.uid) return false;
  const bool others_write = (s.mode & kOthersWrite) != 0;
  if ((j.mode & kOthersWrite) != 0 && !others_write) return false;
  const bool same_group_writes = (s.mode & kGroupWrite) != 0 && j.gid == s.gid;
  return (j.mode & kGroupWrite) == 0 || others_write || same_group_writes;
}

// What a journal found says.
struct Found {
  enum class Kind {
    kForeign,      // not the program's
    kUncommitted,  // the program's, from an append that had not touched the file
    kCommitted,
    kDamaged,  // committed, but its numbers do not agree: damaged, or read back wrong
  } kind = Kind::kForeign;
  uint64_t old_length = 0;
  uint64_t rows_at = 0;
  uint64_t rows_length = 0;
  bool summed = false;  // an earlier version kept no sum of the rows
  uint64_t rows_sum = 0;
};

// Reads what the journal `j` of `size` bytes is; false when it cannot be read.
bool Read(os::File& j, uint64_t size, Found* f) {
  char head[kHeaderBefore];
  const std::size_t want = size < sizeof head ? static_cast<std::size_t>(size) : sizeof head;
  if (want > 0 && j.ReadAt(head, want, 0) != static_cast<long>(want)) return false;
  // An interrupted creation leaves an empty file, or one with a part of the
  // header, the user's own only.
  if (want < kHeader &&
      std::memcmp(head, kMagic, want < sizeof kMagic ? want : sizeof kMagic) == 0) {
    f->kind = Found::Kind::kUncommitted;
    return true;
  }
  if (want >= kHeader && std::memcmp(head, kMagic, sizeof kMagic) == 0) {
    f->kind = Found::Kind::kUncommitted;
    f->old_length = GetU64(head + 8);
    f->rows_at = kHeader;
    char tail[kTrailer];
    if (size < kHeader + kTrailer) return true;
    if (j.ReadAt(tail, kTrailer, size - kTrailer) != static_cast<long>(kTrailer)) return false;
    const uint64_t rows = GetU64(tail + 8);
    const uint64_t sum = GetU64(tail + 16);
    // The trailer is written last and whole: a journal that ends in one
    // whose numbers disagree was not cut off by a kill.
    if (std::memcmp(tail, kCommitted, sizeof kCommitted) != 0) return true;
    f->kind =
        rows == size - kHeader - kTrailer && GetU64(tail + 24) == Check(f->old_length, rows, sum)
            ? Found::Kind::kCommitted
            : Found::Kind::kDamaged;
    f->rows_length = rows;
    f->summed = true;
    f->rows_sum = sum;
    return true;
  }
  if (want == kHeaderBefore && std::memcmp(head, kMagicBefore, sizeof kMagicBefore) == 0) {
    const uint64_t old_length = GetU64(head + 8);
    const uint64_t rows = GetU64(head + 16);
    f->kind = GetU64(head + 24) == CheckBefore(old_length, rows) && size == kHeaderBefore + rows
                  ? Found::Kind::kCommitted
                  : Found::Kind::kUncommitted;
    f->old_length = old_length;
    f->rows_at = kHeaderBefore;
    f->rows_length = rows;
    return true;
  }
  return true;
}

// The sum of bytes [offset, offset + n) of `f`; false when they do not read.
bool SumOf(os::File& f, uint64_t offset, uint64_t n, uint64_t* sum) {
  char buf[kChunk];
  ByteSum s;
  while (n > 0) {
    std::size_t want = n < kChunk ? static_cast<std::size_t>(n) : kChunk;
    long got = f.ReadAt(buf, want, offset);
    if (got <= 0) return false;
    s.Add(buf, static_cast<std::size_t>(got));
    offset += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
  *sum = s.Value();
  return true;
}

// Copies journal bytes [from, from + n) to the end of `to`.
bool CopyRows(os::File& journal, uint64_t from, uint64_t n, os::File& to) {
  char buf[kChunk];
  while (n > 0) {
    std::size_t want = n < kChunk ? static_cast<std::size_t>(n) : kChunk;
    long got = journal.ReadAt(buf, want, from);
    if (got <= 0 || !to.WriteAll(buf, static_cast<std::size_t>(got))) return false;
    from += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
  return true;
}

// Whether bytes [offset, offset + n) of `file` equal journal bytes
// [rows_at, rows_at + n).
bool RowsBegin(os::File& journal, uint64_t rows_at, os::File& file, uint64_t offset, uint64_t n) {
  char a[kChunk];
  char b[kChunk];
  for (uint64_t done = 0; done < n;) {
    std::size_t want = n - done < kChunk ? static_cast<std::size_t>(n - done) : kChunk;
    long x = journal.ReadAt(a, want, rows_at + done);
    long y = file.ReadAt(b, want, offset + done);
    if (x <= 0 || x != y || std::memcmp(a, b, static_cast<std::size_t>(x)) != 0) return false;
    done += static_cast<uint64_t>(x);
  }
  return true;
}

enum class Copied { kDone, kFailed, kOtherBytes };

// Opens `path` for reading back what `written` wrote, through a descriptor
// of its own: some drivers (fusefat) give the writer's descriptor back other
// bytes than it wrote, where another one reads them right.
bool OpenToReadBack(const char* path, os::File& written, os::Role role, os::File* reader) {
  os::Info a;
  os::Info b;
  return reader->Open(path, os::Mode::kRead, role) && reader->GetInfo(&a) && written.GetInfo(&b) &&
         a.device == b.device && a.inode == b.inode;
}

// Copies the rows that `students` (at `students_path`), now `size` bytes,
// lacks of journal `f`, each read back as it was written first, and reads
// the file back after.  Cut back to `size` when the file read back other
// bytes.
Copied CompleteRows(os::File& journal, const Found& f, os::File& students,
                    const char* students_path, uint64_t size) {
  uint64_t sum = 0;
  const uint64_t done = size - f.old_length;
  if (f.summed) {
    if (!SumOf(journal, f.rows_at, f.rows_length, &sum)) return Copied::kFailed;
    if (sum != f.rows_sum) return Copied::kOtherBytes;
  }
  if (!CopyRows(journal, f.rows_at + done, f.rows_length - done, students) || !students.Sync()) {
    return Copied::kFailed;
  }
  if (!f.summed) return Copied::kDone;
  // What the file holds now, read back: the rows, and nothing after them.
  os::File check;
  os::Info now;
  if (!OpenToReadBack(students_path, students, os::Role::kStudents, &check) ||
      !check.GetInfo(&now) || !SumOf(check, f.old_length, f.rows_length, &sum)) {
    return Copied::kFailed;
  }
  if (sum == f.rows_sum && now.size == f.old_length + f.rows_length) return Copied::kDone;
  return students.Truncate(size) && students.Sync() ? Copied::kOtherBytes : Copied::kFailed;
}

bool SyncDirectoryOf(const char* path) {
  Path dir;
  return dir.DirectoryOf(path) && os::SyncDirectory(dir.c_str());
}

bool RemoveJournal(const char* path) {
  if (!os::Remove(path, os::Role::kJournal)) return false;
  // Should the removal not be durable, the journal found again matches a
  // completed file and is removed again.
  SyncDirectoryOf(path);
  return true;
}

// Who may remove a file from the directory of `path`: its owner, by name.
void SayWhoRemoves(Console& io, text::Id start, const char* path) {
  Path dir;
  os::Info d;
  char owner[256] = "?";
  if (!dir.DirectoryOf(path)) dir.Join(".", "");
  if (os::Stat(dir.c_str(), &d, os::Role::kDirectory) &&
      !os::UserName(d.uid, owner, sizeof owner)) {
    std::snprintf(owner, sizeof owner, "%u", static_cast<unsigned>(d.uid));
  }
  WriteFilled(io.out, {start},
              {StatusArg::Name(path), StatusArg::Name(dir.c_str()), std::string_view(owner)});
  io.out.Put('\n');
}

// The journal at `path` holds nothing the file lacks: it goes, or, where it
// cannot be removed, is cut back to its header so that it no longer stands
// for rows, and stays, said once a session.
Settled Spent(Console& io, os::File& journal, const Found& f, const char* path) {
  journal.Close();
  if (RemoveJournal(path)) return Settled::kDone;
  os::File cut;
  if (f.kind == Found::Kind::kCommitted &&
      cut.Open(path, os::Mode::kWriteExisting, os::Role::kJournal)) {
    if (cut.Truncate(f.rows_at)) cut.Sync();
  }
  if (!io.told.spent_journal) {
    io.told.spent_journal = true;
    SayWhoRemoves(io, text::kSpentJournal, path);
  }
  return Settled::kSpent;
}

Settled Stale(Console& io, const char* path) {
  io.Write(text::kJournalStale);
  StatusArg::Name(path).WriteTo(io.out);
  io.Line(text::kJournalStaleEnd);
  return Settled::kLeft;
}

Settled OtherBytes(Console& io, const char* path) {
  WriteFilled(io.out, {text::kJournalOtherBytes}, {StatusArg::Name(path)});
  io.out.Put('\n');
  return Settled::kLeft;
}

Settled Unfinished(Console& io, const char* path) {
  SayUnfinished(io, path);
  return Settled::kLeft;
}

}  // namespace

void SayUnfinished(Console& io, const char* journal) {
  io.Write(text::kRecoveryFailed);
  StatusArg::Name(journal).WriteTo(io.out);
  io.Line(text::kRecoveryFailedEnd);
}

void SaySpentNotAppended(Console& io, const char* journal) {
  SayWhoRemoves(io, text::kSpentNotAppended, journal);
}

bool JournalPathOf(const char* students, Path* journal) {
  return CompanionOf(students, "-journal", journal);
}

Settled SettleJournal(Console& io, const char* path, os::File& students, const char* students_path,
                      const os::Info& now) {
  // A link, a directory, a pipe is no journal, and is not even opened.
  os::Info seen;
  if (!os::StatNoFollow(path, &seen, os::Role::kJournal)) {
    // A name too long for the file system names no journal either.
    if (os::LastErrorIsMissing() || os::LastErrorIsNameTooLong()) return Settled::kNone;
    return Settled::kUnseen;
  }
  if (!seen.regular) return Settled::kUntrusted;
  os::File journal;
  os::Info info;
  if (!journal.Open(path, os::Mode::kRead, os::Role::kJournal)) {
    if (os::LastErrorIsMissing()) return Settled::kNone;
    return os::LastErrorIsPermission() || os::LastErrorIsLink() ? Settled::kUntrusted
                                                                : Unfinished(io, path);
  }
  // Decided on what was opened, whatever the name leads to meanwhile.
  if (!journal.GetInfo(&info)) return Unfinished(io, path);
  if (!Trusted(info, now)) return Settled::kUntrusted;
  Found f;
  if (!Read(journal, info.size, &f)) return Unfinished(io, path);
  if (f.kind == Found::Kind::kForeign || (info.size < kHeader && info.uid != os::UserId())) {
    return Settled::kUntrusted;
  }
  if (f.kind == Found::Kind::kDamaged) return OtherBytes(io, path);
  if (f.kind == Found::Kind::kUncommitted) {
    // Never committed, the append had not touched the file; but a committed
    // journal cut short from outside looks so too, and its file may hold a
    // part of its rows.
    const uint64_t written = info.size > f.rows_at ? info.size - f.rows_at : 0;
    const uint64_t grown = now.size > f.old_length ? now.size - f.old_length : 0;
    const uint64_t common = written < grown ? written : grown;
    if (f.rows_at > 0 && common > 0 &&
        RowsBegin(journal, f.rows_at, students, f.old_length, common)) {
      return Stale(io, path);
    }
    return Spent(io, journal, f, path);
  }
  if (now.size < f.old_length || now.size - f.old_length > f.rows_length ||
      !RowsBegin(journal, f.rows_at, students, f.old_length, now.size - f.old_length)) {
    return Stale(io, path);
  }
  if (now.size - f.old_length < f.rows_length) {
    // The file is durable, whole, before the journal that could complete it goes.
    switch (CompleteRows(journal, f, students, students_path, now.size)) {
      case Copied::kDone:
        break;
      case Copied::kFailed:
        return Unfinished(io, path);
      case Copied::kOtherBytes:
        return OtherBytes(io, path);
    }
  } else if (!students.Sync()) {
    // The rows are all there, but perhaps not yet on the disk: the append
    // that wrote them may have died before its sync.
    return Unfinished(io, path);
  }
  return Spent(io, journal, f, path);
}

Journal::Began Journal::Begin(const char* path, const os::Info& students) {
  // Only the user can open it until it has the file's owner and bits.
  if (!file_.Create(path, 0600, os::Role::kJournal)) {
    if (os::LastErrorIsTaken()) return Began::kNameTaken;
    return os::LastErrorIsPermission() || os::LastErrorIsNameTooLong() ? Began::kNoPlace
                                                                       : Began::kFailed;
  }
  path_ = path;
  old_length_ = students.size;
  // The header first: killed before it, the journal is an empty file of the
  // user's, which the next command knows for the program's own.
  char header[kHeader];
  std::memcpy(header, kMagic, sizeof kMagic);
  PutU64(header + 8, old_length_);
  if (!file_.WriteAll(header, kHeader)) {
    Discard();
    return Began::kFailed;
  }
  // The students file's owner, group and bits, as far as the user may give
  // them and the file system hold them.
  if (!MakeLike(file_, students, 0666, false)) {
    Discard();
    return Began::kFailed;
  }
  return Began::kReady;
}

bool Journal::Commit(uint64_t rows_length) {
  char trailer[kTrailer];
  const uint64_t sum = sum_.Value();
  std::memcpy(trailer, kCommitted, sizeof kCommitted);
  PutU64(trailer + 8, rows_length);
  PutU64(trailer + 16, sum);
  PutU64(trailer + 24, Check(old_length_, rows_length, sum));
  // The rows are durable before the trailer that makes them count, and the
  // journal's name is durable before the students file changes.
  return file_.Sync() && file_.WriteAll(trailer, kTrailer) && file_.Sync() &&
         SyncDirectoryOf(path_);
}

Journal::Applied Journal::Apply(os::File& students, const char* students_path,
                                uint64_t rows_length) {
  const Found f{Found::Kind::kCommitted, old_length_, kHeader, rows_length, true, sum_.Value()};
  os::File rows;
  if (!OpenToReadBack(path_, file_, os::Role::kJournal, &rows)) return Applied::kFailed;
  switch (CompleteRows(rows, f, students, students_path, old_length_)) {
    case Copied::kDone:
      return Applied::kDone;
    case Copied::kFailed:
      return Applied::kFailed;
    case Copied::kOtherBytes:
      return Applied::kOtherBytes;
  }
  return Applied::kFailed;
}

void Journal::Discard() {
  if (!file_.is_open()) return;
  file_.Close();
  RemoveJournal(path_);
}
