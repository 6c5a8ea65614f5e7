#include "files/journal.h"

#include <cstring>

#include "text/catalog.h"

namespace {

// The header: a magic word, the students file's length before the append,
// the length of the rows, and a check over the two lengths.  All numbers are
// little-endian, so that a journal means the same on every system.
constexpr char kMagic[8] = {'S', 'R', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::size_t kHeader = 32;
constexpr std::size_t kChunk = 1 << 16;
constexpr uint32_t kGroupWrite = 0020;
constexpr uint32_t kOthersWrite = 0002;
constexpr uint32_t kGroupBits = 0070;

void PutU64(char* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(v >> (8 * i));
}
uint64_t GetU64(const char* at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  return v;
}
uint64_t Check(uint64_t old_length, uint64_t rows_length) {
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

// Copies journal bytes [from, from + n) of the rows to the end of `to`.
bool CopyRows(os::File& journal, uint64_t from, uint64_t n, os::File& to) {
  char buf[kChunk];
  while (n > 0) {
    std::size_t want = n < kChunk ? static_cast<std::size_t>(n) : kChunk;
    long got = journal.ReadAt(buf, want, kHeader + from);
    if (got <= 0 || !to.WriteAll(buf, static_cast<std::size_t>(got))) return false;
    from += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
  return true;
}

// Whether bytes [offset, offset + n) of `file` equal the rows' first n bytes.
bool RowsBegin(os::File& journal, os::File& file, uint64_t offset, uint64_t n) {
  char a[kChunk];
  char b[kChunk];
  for (uint64_t done = 0; done < n;) {
    std::size_t want = n - done < kChunk ? static_cast<std::size_t>(n - done) : kChunk;
    long x = journal.ReadAt(a, want, kHeader + done);
    long y = file.ReadAt(b, want, offset + done);
    if (x <= 0 || x != y || std::memcmp(a, b, static_cast<std::size_t>(x)) != 0) return false;
    done += static_cast<uint64_t>(x);
  }
  return true;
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

Settled Stale(Console& io, const char* path) {
  io.Write(text::kJournalStale);
  io.Write(path);
  io.Line(text::kJournalStaleEnd);
  return Settled::kLeft;
}

Settled Unfinished(Console& io, const char* path) {
  SayUnfinished(io, path);
  return Settled::kLeft;
}

}  // namespace

void SayUnfinished(Console& io, const char* journal) {
  io.Write(text::kRecoveryFailed);
  io.Write(journal);
  io.Line(text::kRecoveryFailedEnd);
}

bool JournalPathOf(const char* students, Path* journal) {
  return journal->Join(students, "-journal");
}

Settled SettleJournal(Console& io, const char* path, os::File& students, const os::Info& now) {
  // A link, a directory, a pipe is no journal, and is not even opened.
  os::Info seen;
  if (!os::StatNoFollow(path, &seen)) {
    return os::LastErrorIsMissing() ? Settled::kNone : Unfinished(io, path);
  }
  if (!seen.regular) return Settled::kUntrusted;
  os::File journal;
  os::Info info;
  if (!journal.Open(path, os::Mode::kReadNoFollow, os::Role::kJournal)) {
    if (os::LastErrorIsMissing()) return Settled::kNone;
    return os::LastErrorIsPermission() ? Settled::kUntrusted : Unfinished(io, path);
  }
  // Decided on what was opened, whatever the name leads to meanwhile.
  if (!journal.GetInfo(&info)) return Unfinished(io, path);
  if (!Trusted(info, now)) return Settled::kUntrusted;

  char header[kHeader];
  const bool whole = journal.ReadAt(header, kHeader, 0) == static_cast<long>(kHeader);
  const uint64_t old_length = whole ? GetU64(header + 8) : 0;
  const uint64_t rows_length = whole ? GetU64(header + 16) : 0;
  const bool committed = whole && std::memcmp(header, kMagic, sizeof kMagic) == 0 &&
                         GetU64(header + 24) == Check(old_length, rows_length);
  if (!committed) {
    // The append had not begun to write the students file.
    journal.Close();
    return RemoveJournal(path) ? Settled::kDone : Unfinished(io, path);
  }
  // Rows cut short (or grown) since the header was written: the journal no
  // longer says what the append wrote.
  if (info.size != kHeader + rows_length) return Stale(io, path);
  if (now.size < old_length || now.size - old_length > rows_length ||
      !RowsBegin(journal, students, old_length, now.size - old_length)) {
    return Stale(io, path);
  }
  const uint64_t done = now.size - old_length;
  // The file is durable, whole, before the journal that could complete it goes.
  if (!CopyRows(journal, done, rows_length - done, students) || !students.Sync()) {
    return Unfinished(io, path);
  }
  journal.Close();
  return RemoveJournal(path) ? Settled::kDone : Unfinished(io, path);
}

Journal::Began Journal::Begin(const char* path, const os::Info& students) {
  // Only the user can open it until it has the file's owner and bits.
  if (!file_.Create(path, 0600, os::Role::kJournal)) {
    if (os::LastErrorIsTaken()) return Began::kNameTaken;
    return os::LastErrorIsPermission() ? Began::kNoPermission : Began::kFailed;
  }
  path_ = path;
  char header[kHeader] = {};
  if (!ShareWith(students) || !file_.WriteAll(header, kHeader)) {
    Discard();
    return Began::kFailed;
  }
  return Began::kReady;
}

bool Journal::ShareWith(const os::Info& students) {
  const uint32_t me = os::UserId();
  os::Info now;
  if (!file_.GetInfo(&now)) return false;
  // Root gives it the file's owner and group; a user may give it the file's
  // group when a member.  Where neither works the bits say the rest.
  if ((me == 0 && now.uid != students.uid) || now.gid != students.gid) {
    if (file_.SetOwner(me == 0 ? students.uid : me, students.gid) && !file_.GetInfo(&now)) {
      return false;
    }
  }
  uint32_t mode = students.mode & 0666;
  if (now.gid != students.gid) mode &= ~kGroupBits;
  return file_.SetMode(mode);
}

bool Journal::Commit(uint64_t old_length, uint64_t rows_length) {
  char header[kHeader];
  std::memcpy(header, kMagic, sizeof kMagic);
  PutU64(header + 8, old_length);
  PutU64(header + 16, rows_length);
  PutU64(header + 24, Check(old_length, rows_length));
  // The rows are durable before the header that makes them count, and the
  // journal's name is durable before the students file changes.
  return file_.Sync() && file_.Seek(0) && file_.WriteAll(header, kHeader) && file_.Sync() &&
         SyncDirectoryOf(path_);
}

bool Journal::Apply(os::File& students, uint64_t rows_length) {
  return CopyRows(file_, 0, rows_length, students) && students.Sync();
}

void Journal::Discard() {
  if (!file_.is_open()) return;
  file_.Close();
  RemoveJournal(path_);
}
