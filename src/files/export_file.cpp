#include "files/export_file.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "files/file_status.h"
#include "files/guard.h"
#include "files/lock_file.h"
#include "files/names.h"
#include "files/paths.h"
#include "files/row_writer.h"
#include "os/os.h"

namespace {

// Temporary files are named after the export, whatever its name leads to:
// Student_information.csv, ".tmp." and sixteen hexadecimal digits drawn
// anew for each, beside the file it replaces.  So the name never grows
// with the target's, which may be long.
constexpr std::string_view kTempInfix = ".tmp.";
constexpr std::size_t kTempDigits = 16;
constexpr int kNameTries = 100;

bool WriteRows(os::File& f, const node* head) {
  RowWriter out(f);
  for (const node* r = head; r != nullptr; r = r->next) {
    if (!out.AddRow(*r)) return false;
  }
  return out.Finish();
}

bool IsTempName(std::string_view name) {
  const std::string_view base(kExportFile);
  if (name.size() != base.size() + kTempInfix.size() + kTempDigits) return false;
  if (name.substr(0, base.size()) != base ||
      name.substr(base.size(), kTempInfix.size()) != kTempInfix)
    return false;
  for (char c : name.substr(base.size() + kTempInfix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Whether a file that got `got` gives nobody any access that `like`
// withholds.  Its owner is the user, who wrote the rows.
bool GrantsNoMore(const os::Info& got, const os::Info& like) {
  const uint32_t group_may = got.gid == like.gid ? like.mode & 070 : (like.mode & 07) << 3;
  return (got.mode & 07 & ~like.mode) == 0 && (got.mode & 070 & ~group_may) == 0;
}

// Gives `f`, the user's new file, the owner and group of `like` where it
// may (only root gives a file away; a user may give a group of their own)
// and its permission bits, without its set-user-ID, set-group-ID and sticky
// bits, nor any the user's umask denies when `like` is not the user's own.
// A file system that cannot hold owners or bits is judged by what the file
// got: false only when that gives someone more than `like` did.
bool TakeOwnerAndMode(os::File& f, const os::Info& like) {
  const uint32_t me = os::UserId();
  os::Info now;
  if (!f.GetInfo(&now)) return false;
  // Where every file shows one owner, that owner's files count as the user's.
  const bool own = like.uid == me || like.uid == now.uid;
  if (me == 0 ? now.uid != like.uid || now.gid != like.gid : now.gid != like.gid) {
    if (f.SetOwner(me == 0 ? like.uid : me, like.gid)) f.GetInfo(&now);
  }
  uint32_t mode = like.mode & 0777;
  if (!own) mode &= ~os::CreationMask();
  // A group that is not the old file's gets no more than others did.
  if (now.gid != like.gid) mode &= ~(070 & ~((mode & 07) << 3));
  f.SetMode(mode);
  return f.GetInfo(&now) && GrantsNoMore(now, like);
}

// A new random temporary name in `dir`, where the export's target is; a
// name that is taken is the callers' to draw again.
bool DrawTempName(const char* dir, Path* out) {
  char tail[sizeof kExportFile - 1 + kTempInfix.size() + kTempDigits];
  std::memcpy(tail, kExportFile, sizeof kExportFile - 1);
  char* digits = tail + sizeof kExportFile - 1;
  std::memcpy(digits, kTempInfix.data(), kTempInfix.size());
  digits += kTempInfix.size();
  const uint64_t word = os::RandomWord();
  for (std::size_t i = 0; i < kTempDigits; ++i) {
    digits[i] = "0123456789abcdef"[(word >> (60 - 4 * i)) & 15];
  }
  return out->In(dir, std::string_view(tail, sizeof tail));
}

// Removes the temporary files that killed exports of this user left beside
// the export: names of the pattern, regular files with one link.  Only
// under the export's lock, so that no running export loses its own.
// Where every file shows one owner (a stick mounted for one user), files of
// that owner (`own`, what a new file of the user's shows) count as the
// user's.
struct LeftoverSearch {
  const char* dir;
  uint32_t own;
};

void RemoveLeftovers(const char* dir, uint32_t own) {
  LeftoverSearch search{dir, own};
  os::ListDirectory(
      dir,
      [](void* context, const char* name) {
        const auto* in = static_cast<const LeftoverSearch*>(context);
        Path path;
        os::Info info;
        if (!IsTempName(name) || !path.In(in->dir, name) ||
            !os::StatNoFollow(path.c_str(), &info)) {
          return;
        }
        if (info.regular && info.links == 1 && (info.uid == os::UserId() || info.uid == in->own)) {
          os::Remove(path.c_str(), os::Role::kExportTemp);
        }
      },
      &search);
}

// The lock file of exports into directory `dir`.
bool LockPathIn(const char* dir, Path* out) {
  return out->In(dir, kExportFile) && CompanionOf(out->c_str(), "-lock", out);
}

enum class Replaced { kDone, kFailed, kNotHere, kTryNamed };

// The temporary file of one attempt: without a name until it is complete
// (where the file system has such files), or under a new name of its own.
class TempFile {
 public:
  TempFile(const char* target, const char* dir) : target_(target), dir_(dir) {}
  ~TempFile() { Abandon(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool CreateUnnamed(const char* dir, uint32_t mode) {
    return file_.CreateUnnamed(dir, mode, os::Role::kExportTemp);
  }
  bool CreateNamed(uint32_t mode) {
    for (int tries = 0; tries < kNameTries; ++tries) {
      if (!DrawTempName(dir_, &name_)) return false;
      if (file_.Create(name_.c_str(), mode, os::Role::kExportTemp)) {
        // Where the system can, a kill then leaves nothing of it either.
        removed_when_closed_ = file_.RemoveWhenClosed(true);
        return true;
      }
      name_.text[0] = '\0';
      if (!os::LastErrorIsTaken()) return false;
    }
    return false;
  }
  // Gives a file made without a name a new name of its own.
  bool Name() {
    for (int tries = 0; tries < kNameTries; ++tries) {
      if (!DrawTempName(dir_, &name_)) return false;
      if (file_.LinkAs(name_.c_str())) return true;
      name_.text[0] = '\0';
      if (!os::LastErrorIsTaken()) return false;
    }
    return false;
  }
  bool named() const { return name_.text[0] != '\0'; }
  // Puts the file in the target's place; it is no longer this one's.
  bool Replace() {
    if (removed_when_closed_ && !file_.RemoveWhenClosed(false)) return false;
    removed_when_closed_ = false;
    if (!os::Replace(name_.c_str(), target_, os::Role::kExportTemp)) return false;
    name_.text[0] = '\0';
    return true;
  }
  os::File& file() { return file_; }

 private:
  void Abandon() {
    file_.Close();
    if (named()) os::Remove(name_.c_str(), os::Role::kExportTemp);
  }

  const char* target_;
  const char* dir_;
  os::File file_;
  Path name_;
  bool removed_when_closed_ = false;
};

// One attempt at writing the rows to a new file and renaming it over
// `target`.  kNotHere when no file can be made beside it for lack of
// permission (a directory the user may not write); kTryNamed when a file
// without a name cannot be named here.
Replaced TryReplace(const node* head, const char* target, const char* dir, const os::Info* old,
                    bool unnamed) {
  TempFile t(target, dir);
  // Nobody else may open it before it has the old file's owner and bits.
  const uint32_t mode = old != nullptr ? 0600 : 0666;
  if (!(unnamed ? t.CreateUnnamed(dir, mode) : t.CreateNamed(mode))) {
    if (unnamed && os::LastErrorIsUnsupported()) return Replaced::kTryNamed;
    return os::LastErrorIsPermission() ? Replaced::kNotHere : Replaced::kFailed;
  }
  if (old != nullptr && !TakeOwnerAndMode(t.file(), *old)) return Replaced::kFailed;
  if (!WriteRows(t.file(), head) || !t.file().Sync()) return Replaced::kFailed;
  if (!t.named() && !t.Name()) {
    return os::LastErrorIsTaken() ? Replaced::kFailed : Replaced::kTryNamed;
  }
  if (!t.Replace()) return Replaced::kFailed;
  // The new file is in place; a failure to make its name durable loses
  // nothing that was there before.
  os::SyncDirectory(dir);
  return Replaced::kDone;
}

// Writes the rows to a new file and renames it over `target`.  The ending
// signals wait from before the temporary file exists until it is renamed
// or removed.
Replaced ReplaceFile(const node* head, const char* target, const char* dir, const os::Info* old) {
  HeldSignals hold;
  Replaced r = TryReplace(head, target, dir, old, true);
  return r == Replaced::kTryNamed ? TryReplace(head, target, dir, old, false) : r;
}

// Rewrites the export through the existing file, as opening it for writing
// would: for a file with other hard links, or in a directory the user may
// not write.  False after one line saying so.
bool RewriteInPlace(Console& io, const node* head, std::optional<HeldSignals>& hold) {
  os::File f;
  AtName at;
  const Refused why = OpenAtName(kExportFile, os::Mode::kWrite, os::Role::kExport, true, &f, &at);
  if (why != Refused::kNone) {
    if (why == Refused::kDenied || why == Refused::kFailed || why == Refused::kMissing) {
      io.Line(text::kExportFailed);
    } else {
      SayRefused(io, why, at, Stopped::kExport);
    }
    return false;
  }
  LockOrWait(io, f, text::kExportBusy);
  hold.emplace();
  if (!f.Truncate(0)) {
    io.Line(text::kExportFailed);
    return false;
  }
  bool ok = WriteRows(f, head) && f.Sync();
  if (!f.Close() || !ok) {
    io.Line(text::kExportInPlaceFailed);
    return false;
  }
  return true;
}

}  // namespace

void WriteFile(Console& io, const node* head) {
  // A link is followed, as far as names.h lets it be: the file it names is
  // the one rewritten.
  AtName at;
  Path dir;
  Refused why = FollowName(kExportFile, &at);
  if (why == Refused::kNone) why = CheckWritable(at);
  if (why == Refused::kNone && !dir.DirectoryOf(at.path.c_str())) why = Refused::kFailed;
  if (why != Refused::kNone) {
    if (why == Refused::kDenied || why == Refused::kFailed) {
      io.Line(text::kExportFailed);
    } else {
      SayRefused(io, why, at, Stopped::kExport);
    }
    return;
  }
  const char* target = at.path.c_str();
  // The export's locks, on the directory and in it (one that holds between
  // computers): exports into it take turns, and only the one holding them
  // clears what killed ones left.
  os::File lock;
  const bool locked = lock.OpenDirectory(dir.c_str(), os::Role::kExportLock) &&
                      LockOrWait(io, lock, text::kExportBusy);
  // Held from the file's change until the lock file is gone (declared
  // before it, it outlives it), so that an ending signal leaves neither.
  std::optional<HeldSignals> hold;
  LockFile between;
  Path lock_path;
  const bool locked_between =
      LockPathIn(dir.c_str(), &lock_path) && between.Take(io, lock_path.c_str(), text::kExportBusy);
  if (locked || locked_between) {
    RemoveLeftovers(dir.c_str(), locked_between ? between.info().uid : os::UserId());
  }
  // A file its owner made read-only stays as it is, as it would for a
  // program that opened it for writing.
  if (at.exists && !os::CanWrite(target)) {
    io.Line(text::kExportFailed);
    return;
  }
  if (!at.exists || at.info.links == 1) {
    hold.emplace();
    switch (ReplaceFile(head, target, dir.c_str(), at.exists ? &at.info : nullptr)) {
      case Replaced::kDone:
        TellExported(io, target, head);
        return;
      case Replaced::kFailed:
      case Replaced::kTryNamed:
        io.Line(text::kExportFailed);
        return;
      case Replaced::kNotHere:
        break;
    }
  }
  if (RewriteInPlace(io, head, hold)) TellExported(io, target, head);
}

void RecoverExportAtStart(Console& io) {
  AtName at;
  Path dir;
  Path lock;
  if (FollowName(kExportFile, &at) == Refused::kNone && dir.DirectoryOf(at.path.c_str()) &&
      LockPathIn(dir.c_str(), &lock)) {
    LockFile::RemoveIfStale(io, lock.c_str());
  }
}
