#include "files/export/replace_file.h"

#include <optional>

#include "console/status.h"
#include "files/export/temporary_file.h"
#include "files/locks/guard.h"
#include "files/locks/lock_file.h"
#include "files/names/ownership.h"

namespace {

// What the content is and where it goes, for one replacement.
struct Content {
  ContentWriter write;
  void* context;
};

void Say(Console& io, text::Id id, const char* name) {
  WriteFilled(io.out, {id}, {StatusArg::Name(name)});
  io.out.Put('\n');
}

enum class Replaced { kDone, kFailed, kNotHere, kTryNamed };

// One attempt at writing the content to a new file and renaming it over
// `target`.  kNotHere when no file can be made beside it for lack of
// permission (a directory the user may not write); kTryNamed when a file
// without a name cannot be named here.
Replaced TryReplace(const Content& content, const char* target, const char* dir,
                    const os::Info* old, bool unnamed) {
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
  if (!content.write(content.context, t.file()) || !t.file().Sync()) return Replaced::kFailed;
  if (!t.named() && !t.Name()) {
    return os::LastErrorIsTaken() ? Replaced::kFailed : Replaced::kTryNamed;
  }
  if (!t.Replace()) return Replaced::kFailed;
  // The new file is in place; a failure to make its name durable loses
  // nothing that was there before.
  os::SyncDirectory(dir);
  return Replaced::kDone;
}

// Writes the content to a new file and renames it over `target`.  The
// ending signals wait from before the temporary file exists until it is
// renamed or removed.
Replaced ReplaceWhole(const Content& content, const char* target, const char* dir,
                      const os::Info* old) {
  HeldSignals hold;
  Replaced r = TryReplace(content, target, dir, old, true);
  return r == Replaced::kTryNamed ? TryReplace(content, target, dir, old, false) : r;
}

// Rewrites the file through the existing one, as opening it for writing
// would: for a file with other hard links, or in a directory the user may
// not write.  False after one line saying so.
bool RewriteInPlace(Console& io, const char* name, os::Role role, const ReplaceTexts& texts,
                    const Content& content, std::optional<HeldSignals>& hold) {
  os::File f;
  AtName at;
  const Refused why = OpenAtName(name, os::Mode::kWrite, role, true, &f, &at);
  if (why != Refused::kNone) {
    if (why == Refused::kDenied || why == Refused::kFailed || why == Refused::kMissing) {
      Say(io, at.made ? texts.not_created : texts.failed, name);
    } else {
      SayRefused(io, why, at, Stopped::kExport);
    }
    return false;
  }
  LockOrWait(io, f, texts.busy);
  hold.emplace();
  if (!f.Truncate(0)) {
    Say(io, texts.failed, name);
    return false;
  }
  bool ok = content.write(content.context, f) && f.Sync();
  if (!f.Close() || !ok) {
    Say(io, texts.in_place_failed, name);
    return false;
  }
  return true;
}

}  // namespace

bool ReplaceLockIn(const char* dir, Path* out) {
  return out->In(dir, kExportFile) && CompanionOf(out->c_str(), "-lock", out);
}

bool ReplaceFileAt(Console& io, const char* name, os::Role role, const ReplaceTexts& texts,
                   ContentWriter write, void* context, AtName* at) {
  const Content content{write, context};
  // A link is followed, as far as names.h lets it be: the file it names is
  // the one rewritten.
  Path dir;
  Refused why = FollowName(name, role, at);
  if (why == Refused::kNone) why = CheckWritable(*at);
  if (why == Refused::kNone && !dir.DirectoryOf(at->path.c_str())) why = Refused::kFailed;
  if (why != Refused::kNone) {
    if (why == Refused::kDenied || why == Refused::kFailed) {
      Say(io, texts.failed, name);
    } else {
      SayRefused(io, why, *at, Stopped::kExport);
    }
    return false;
  }
  const char* target = at->path.c_str();
  // The export's locks, on the directory and in it (one that holds between
  // computers): replacements in it take turns, and only the one holding
  // them clears what killed ones left.
  os::File lock;
  const bool locked =
      lock.OpenDirectory(dir.c_str(), os::Role::kExportLock) && LockOrWait(io, lock, texts.busy);
  // Held from the file's change until the lock file is gone (declared
  // before it, it outlives it), so that an ending signal leaves neither.
  std::optional<HeldSignals> hold;
  LockFile between;
  Path lock_path;
  const bool locked_between =
      ReplaceLockIn(dir.c_str(), &lock_path) && between.Take(io, lock_path.c_str(), texts.busy);
  if (locked || locked_between) {
    RemoveLeftovers(dir.c_str(), locked_between ? between.info().uid : os::UserId());
  }
  // A file its owner made read-only stays as it is, as it would for a
  // program that opened it for writing.
  if (at->exists && !os::CanWrite(target, role)) {
    Say(io, texts.failed, name);
    return false;
  }
  if (!at->exists || at->info.links == 1) {
    hold.emplace();
    switch (ReplaceWhole(content, target, dir.c_str(), at->exists ? &at->info : nullptr)) {
      case Replaced::kDone:
        return true;
      case Replaced::kFailed:
      case Replaced::kTryNamed:
        Say(io, at->exists ? texts.failed : texts.not_created, name);
        return false;
      case Replaced::kNotHere:
        break;
    }
  }
  return RewriteInPlace(io, name, role, texts, content, hold);
}
