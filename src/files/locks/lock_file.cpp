#include "files/locks/lock_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/status.h"
#include "files/names/names.h"

namespace {

// How often a session waiting for another's lock looks again.
constexpr unsigned kPollMilliseconds = 100;
// Longer than any command takes, shorter than anyone waits for one.
constexpr uint64_t kStaleSeconds = 600;
constexpr unsigned kUnnamedMilliseconds = 1000;

// Who holds a lock, as its file says.
struct Holder {
  char host[256] = "?";
  char pid[16] = "?";
  uint32_t process = 0;  // 0 when the file names none
  os::Info info;
};

enum class Seen { kGone, kHolder, kUnknown };

// Reads the lock file at `path`; kUnknown when it names no holder (another
// program's file, a lock of which only a part was written).
Seen ReadHolder(const char* path, Holder* h) {
  os::File f;
  if (!f.Open(path, os::Mode::kRead, os::Role::kLockFile)) {
    return os::LastErrorIsMissing() ? Seen::kGone : Seen::kUnknown;
  }
  if (!f.GetInfo(&h->info) || !h->info.regular) return Seen::kUnknown;
  char text[300];
  const long n = f.Read(text, sizeof text - 1);
  if (n <= 0) return Seen::kUnknown;
  text[n] = '\0';
  const char* space = std::strchr(text, ' ');
  if (space == nullptr || static_cast<std::size_t>(space - text) >= sizeof h->host) {
    return Seen::kUnknown;
  }
  uint64_t process = 0;
  const char* p = space + 1;
  for (; *p >= '0' && *p <= '9'; ++p) process = process * 10 + (*p - '0');
  // The text must fit the field, leading zeros too; a number that fits is
  // far below what would wrap, and a longer one is refused whatever it made.
  const auto digits = static_cast<std::size_t>(p - space - 1);
  if (digits == 0 || digits >= sizeof h->pid || *p != '\n' || process > 0xFFFFFFFFu) {
    return Seen::kUnknown;
  }
  std::memcpy(h->host, text, static_cast<std::size_t>(space - text));
  h->host[space - text] = '\0';
  std::memcpy(h->pid, space + 1, digits);
  h->pid[digits] = '\0';
  h->process = static_cast<uint32_t>(process);
  return Seen::kHolder;
}

// Whether the lock `h`, which names its holder, has none any more: a
// process of this computer that runs no longer (or this very one, which
// holds no lock between its commands), or a lock older than any command
// takes (made when it was last written, which only its holder does).
bool Stale(const Holder& h, const char* host) {
  const uint64_t now = os::Now();
  const uint64_t made = h.info.modified;
  if (now > made && now - made > kStaleSeconds * os::StampUnitsPerSecond()) return true;
  if (std::strcmp(h.host, host) != 0) return false;
  return h.process == os::ProcessId() || !os::ProcessAlive(h.process);
}

// Reads the lock file at `path` until it names its holder: a holder writes
// its name right after making the file, so one that names none for a while
// (watched, whatever the clocks say) was left so by a kill.  kUnknown then.
Seen ReadNamedHolder(const char* path, Holder* h) {
  Seen seen = ReadHolder(path, h);
  for (unsigned waited = 0; seen == Seen::kUnknown && waited < kUnnamedMilliseconds;
       waited += kPollMilliseconds) {
    os::Pause(kPollMilliseconds);
    seen = ReadHolder(path, h);
  }
  return seen;
}

// Whether a lock file of user `uid` in the directory of `path` can stand for
// a session of the file's: in a directory others may write, another user's
// file there is not, since nobody but the user and the directory's owner
// writes the user's files there (names.h).
bool MayHold(uint32_t uid, const char* path) {
  Path dir;
  os::Info d;
  if (!dir.DirectoryOf(path) || !os::Stat(dir.c_str(), &d, os::Role::kDirectory)) return true;
  return !IsSharedDirectory(d) || uid == os::UserId() || uid == d.uid;
}

// Removes the stale lock file at `path` that `h` holds, with its line;
// false when it cannot be removed.
bool RemoveStale(Console& io, const char* path, const Holder& h) {
  if (!os::Remove(path, os::Role::kLockFile) && !os::LastErrorIsMissing()) return false;
  WriteFilled(io.out, {text::kStaleLock},
              {StatusArg::Name(path), std::string_view(h.host), std::string_view(h.pid)});
  io.out.Put('\n');
  return true;
}

// This computer's name as a lock file holds it.
void HostOf(char (&host)[256]) {
  if (!os::HostName(host, sizeof host) || host[0] == '\0' || std::strchr(host, ' ') != nullptr) {
    std::memcpy(host, "?", 2);
  }
}

}  // namespace

void LockFile::RemoveIfStale(Console& io, const char* path) {
  if (!os::Exists(path, os::Role::kLockFile)) return;
  char host[256];
  HostOf(host);
  Holder h;
  const Seen seen = ReadNamedHolder(path, &h);
  if (seen != Seen::kGone && MayHold(h.info.uid, path) &&
      (seen == Seen::kUnknown || Stale(h, host))) {
    RemoveStale(io, path, h);
  }
}

bool LockFile::Take(Console& io, const char* path, text::Id waiting) {
  if (!path_.Join(path, "")) return false;
  char host[256];
  HostOf(host);
  char content[300];
  const int length = std::snprintf(content, sizeof content, "%s %u\n", host, os::ProcessId());
  bool said = false;
  for (;;) {
    // Held from before the lock file exists until it is gone, so that an
    // ending signal leaves none; never while waiting for another's.
    os::HoldSignals();
    if (file_.Create(path, 0644, os::Role::kLockFile)) {
      if (file_.WriteAll(content, static_cast<std::size_t>(length)) && file_.GetInfo(&info_)) {
        return true;
      }
      file_.Close();
      os::Remove(path, os::Role::kLockFile);
      os::ReleaseSignals();
      return false;
    }
    os::ReleaseSignals();
    // No place for a lock file: nobody else can have made one either.
    if (!os::LastErrorIsTaken()) return false;
    Holder h;
    const Seen seen = ReadNamedHolder(path, &h);
    if (seen == Seen::kGone) continue;
    if (!MayHold(h.info.uid, path)) return false;
    if (seen == Seen::kUnknown || Stale(h, host)) {
      // One that cannot be removed leaves the command to flock alone.
      if (!RemoveStale(io, path, h)) return false;
      continue;
    }
    if (!said) {
      io.Line(waiting);
      io.out.Flush();
      said = true;
    }
    os::Pause(kPollMilliseconds);
  }
}

void LockFile::Release() {
  if (!file_.is_open()) return;
  file_.Close();
  // Not another session's, should one have taken this one for stale.
  os::Info named;
  if (os::StatNoFollow(path_.c_str(), &named, os::Role::kLockFile) &&
      named.device == info_.device && named.inode == info_.inode) {
    os::Remove(path_.c_str(), os::Role::kLockFile);
  }
  os::ReleaseSignals();
}
