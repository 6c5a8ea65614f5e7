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

void RemoveJournal() {
  if (os::Remove(kJournalFile, "journal")) os::SyncDirectory(".");
}

}  // namespace

bool RecoverAppend(Console& io, os::File& students) {
  if (!os::Exists(kJournalFile)) return true;
  os::File journal;
  char header[kHeader];
  os::Info info;
  if (!journal.Open(kJournalFile, os::Mode::kRead, "journal") || !journal.GetInfo(&info)) {
    io.Line(text::kRecoveryFailed);
    return false;
  }
  bool whole = journal.ReadAt(header, kHeader, 0) == static_cast<long>(kHeader);
  uint64_t old_length = whole ? GetU64(header + 8) : 0;
  uint64_t rows_length = whole ? GetU64(header + 16) : 0;
  bool committed = whole && std::memcmp(header, kMagic, sizeof kMagic) == 0 &&
                   GetU64(header + 24) == Check(old_length, rows_length) &&
                   info.size == kHeader + rows_length;
  if (!committed) {
    // The append had not begun to write the students file.
    journal.Close();
    RemoveJournal();
    return true;
  }
  os::Info now;
  if (!students.GetInfo(&now)) {
    io.Line(text::kRecoveryFailed);
    return false;
  }
  if (now.size < old_length || now.size - old_length > rows_length ||
      !RowsBegin(journal, students, old_length, now.size - old_length)) {
    io.Line(text::kJournalStale);
    return false;
  }
  uint64_t done = now.size - old_length;
  if (!CopyRows(journal, done, rows_length - done, students) || !students.Sync()) {
    io.Line(text::kRecoveryFailed);
    return false;
  }
  journal.Close();
  RemoveJournal();
  return true;
}

bool Journal::Begin() {
  char header[kHeader] = {};
  return file_.Open(kJournalFile, os::Mode::kCreateTemp, "journal") && file_.Truncate(0) &&
         file_.WriteAll(header, kHeader);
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
         os::SyncDirectory(".");
}

bool Journal::Apply(os::File& students, uint64_t rows_length) {
  return CopyRows(file_, 0, rows_length, students) && students.Sync();
}

void Journal::Discard() {
  if (!file_.is_open()) return;
  file_.Close();
  RemoveJournal();
}
