#include "files/export_file.h"

#include <optional>

#include "files/export/temporary_file.h"
#include "files/locks/guard.h"
#include "files/locks/lock_file.h"
#include "files/names/names.h"
#include "files/names/ownership.h"
#include "files/names/paths.h"
#include "files/rows/row_writer.h"
#include "files/status/file_status.h"
#include "os/os.h"

namespace {

bool WriteRows(os::File& f, const node* head) {
  RowWriter out(f);
  for (const node* r = head; r != nullptr; r = r->next) {
    if (!out.AddRow(*r)) return false;
  }
  return out.Finish();
}

// The lock file of exports into directory `dir`.
bool LockPathIn(const char* dir, Path* out) {
  return out->In(dir, kExportFile) && CompanionOf(out->c_str(), "-lock", out);
}

enum class Replaced { kDone, kFailed, kNotHere, kTryNamed };

// One attempt at writing the rows to a new file and renaming it over
// `target`.  kNotHere when no file can be made beside it for lack of
// permission (a directory the user may not write); kTryNamed when a file
// without a name cannot be named here.
Replaced TryReplace(const node* head, const char* target, const char* dir, const os::Info* old,
                    bool unnamed) {
  TemporaryFile t(target, dir);
  // Nobody else may open it before it has the old file's owner and bits.
  const uint32_t mode = old != nullptr ? 0600 : 0666;
  if (!(unnamed ? t.CreateUnnamed(mode) : t.CreateNamed(mode))) {
    if (unnamed && os::LastErrorIsUnsupported()) return Replaced::kTryNamed;
    return os::LastErrorIsPermission() ? Replaced::kNotHere : Replaced::kFailed;
  }
  // The old file's owner and bits, never set-id or sticky bits, nor, when
  // it was not the user's, bits the user's umask denies.
  if (old != nullptr && !MakeLike(t.file(), *old, 0777, true)) return Replaced::kFailed;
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
      io.Line(at.made ? text::kExportNotCreated : text::kExportFailed);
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
  Refused why = FollowName(kExportFile, os::Role::kExport, &at);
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
  if (at.exists && !os::CanWrite(target, os::Role::kExport)) {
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
        io.Line(at.exists ? text::kExportFailed : text::kExportNotCreated);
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
  if (FollowName(kExportFile, os::Role::kExport, &at) == Refused::kNone &&
      dir.DirectoryOf(at.path.c_str()) && LockPathIn(dir.c_str(), &lock)) {
    LockFile::RemoveIfStale(io, lock.c_str());
  }
}
