#include "files/export_file.h"

#include <cstring>
#include <string_view>

#include "files/file_status.h"
#include "files/guard.h"
#include "files/paths.h"
#include "files/row_writer.h"
#include "os/os.h"

namespace {

// Temporary files are named after the export: its name, ".tmp." and sixteen
// hexadecimal digits drawn anew for each.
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

bool IsTempName(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + kTempInfix.size() + kTempDigits) return false;
  if (name.substr(0, base.size()) != base ||
      name.substr(base.size(), kTempInfix.size()) != kTempInfix)
    return false;
  for (char c : name.substr(base.size() + kTempInfix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Gives `f` the owner and group of `like` (where they differ: only root
// may give a file away) and its permission bits, without its set-user-ID,
// set-group-ID and sticky bits.
bool TakeOwnerAndMode(os::File& f, const os::Info& like) {
  os::Info now;
  if (!f.GetInfo(&now)) return false;
  if ((now.uid != like.uid || now.gid != like.gid) && !f.SetOwner(like.uid, like.gid)) return false;
  return f.SetMode(like.mode);
}

// A new random temporary name beside `target`; a name that is taken is
// the callers' to draw again.
bool DrawTempName(const char* target, Path* out) {
  char tail[kTempInfix.size() + kTempDigits];
  std::memcpy(tail, kTempInfix.data(), kTempInfix.size());
  const uint64_t word = os::RandomWord();
  for (std::size_t i = 0; i < kTempDigits; ++i) {
    tail[kTempInfix.size() + i] = "0123456789abcdef"[(word >> (60 - 4 * i)) & 15];
  }
  return out->Join(target, std::string_view(tail, sizeof tail));
}

struct LeftoverSearch {
  const char* dir;
  const char* base;
};

// Removes the temporary files that killed exports of this user left beside
// the export: names of the pattern, regular files with one link.  Only
// under the export's lock, so that no running export loses its own.
void RemoveLeftovers(const char* dir, const char* target) {
  LeftoverSearch search{dir, BaseNameOf(target)};
  os::ListDirectory(
      dir,
      [](void* context, const char* name) {
        const auto* s = static_cast<const LeftoverSearch*>(context);
        Path path;
        os::Info info;
        if (!IsTempName(name, s->base) || !path.Join(s->dir, "/") ||
            !path.Join(path.c_str(), name) || !os::StatNoFollow(path.c_str(), &info)) {
          return;
        }
        if (info.regular && info.links == 1 && info.uid == os::UserId()) {
          os::Remove(path.c_str(), os::Role::kExportTemp);
        }
      },
      &search);
}

enum class Replaced { kDone, kFailed, kNotHere, kTryNamed };

// The temporary file of one attempt: without a name until it is complete
// (where the file system has such files), or under a new name of its own.
class TempFile {
 public:
  explicit TempFile(const char* target) : target_(target) {}
  ~TempFile() { Abandon(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool CreateUnnamed(const char* dir, uint32_t mode) {
    return file_.CreateUnnamed(dir, mode, os::Role::kExportTemp);
  }
  bool CreateNamed(uint32_t mode) {
    for (int tries = 0; tries < kNameTries; ++tries) {
      if (!DrawTempName(target_, &name_)) return false;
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
      if (!DrawTempName(target_, &name_)) return false;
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
  os::File file_;
  Path name_;
  bool removed_when_closed_ = false;
};

// One attempt at writing the rows to a new file and renaming it over
// `target`.  kNotHere when the file cannot be replaced for lack of
// permission (a directory the user may not write, an owner that cannot be
// kept); kTryNamed when a file without a name cannot be named here.
Replaced TryReplace(const node* head, const char* target, const char* dir, const os::Info* old,
                    bool unnamed) {
  TempFile t(target);
  // Nobody else may open it before it has the old file's owner and bits.
  const uint32_t mode = old != nullptr ? 0600 : 0666;
  if (!(unnamed ? t.CreateUnnamed(dir, mode) : t.CreateNamed(mode))) {
    if (unnamed && os::LastErrorIsUnsupported()) return Replaced::kTryNamed;
    return os::LastErrorIsPermission() ? Replaced::kNotHere : Replaced::kFailed;
  }
  if (old != nullptr && !TakeOwnerAndMode(t.file(), *old)) {
    return os::LastErrorIsPermission() ? Replaced::kNotHere : Replaced::kFailed;
  }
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

// Rewrites `target` through the existing file, as opening it for writing
// would: for files that must not be replaced (hard links, devices, a
// directory the user may not write).  False after one line saying so.
bool RewriteInPlace(Console& io, const node* head, const char* target) {
  os::File f;
  os::Info info;
  if (!f.Open(target, os::Mode::kWrite, os::Role::kExport) || !f.GetInfo(&info)) {
    io.Line(text::kExportFailed);
    return false;
  }
  LockOrWait(io, f, text::kExportBusy);
  HeldSignals hold;
  if (info.regular && !f.Truncate(0)) {
    io.Line(text::kExportFailed);
    return false;
  }
  bool ok = WriteRows(f, head) && (!info.regular || f.Sync());
  if (!f.Close() || !ok) {
    io.Line(text::kExportInPlaceFailed);
    return false;
  }
  return true;
}

}  // namespace

void WriteFile(Console& io, const node* head) {
  // A link is followed: the file it names is the one rewritten.
  Path target;
  Path dir;
  if (!target.Resolve(kExportFile) || !dir.DirectoryOf(target.c_str())) {
    io.Line(text::kExportFailed);
    return;
  }
  // The export's lock, on the directory: exports into it take turns, and
  // only the one holding it clears what killed ones left.
  os::File lock;
  if (lock.OpenDirectory(dir.c_str(), os::Role::kExportLock) &&
      LockOrWait(io, lock, text::kExportBusy)) {
    RemoveLeftovers(dir.c_str(), target.c_str());
  }
  os::Info old;
  const bool exists = os::Stat(target.c_str(), &old);
  // A file its owner made read-only stays as it is, as it would for a
  // program that opened it for writing.
  if (exists && !os::CanWrite(target.c_str())) {
    io.Line(text::kExportFailed);
    return;
  }
  if (!exists || (old.regular && old.links == 1)) {
    switch (ReplaceFile(head, target.c_str(), dir.c_str(), exists ? &old : nullptr)) {
      case Replaced::kDone:
        TellExported(io, target.c_str(), head);
        return;
      case Replaced::kFailed:
      case Replaced::kTryNamed:
        io.Line(text::kExportFailed);
        return;
      case Replaced::kNotHere:
        break;
    }
  }
  if (RewriteInPlace(io, head, target.c_str())) TellExported(io, target.c_str(), head);
}
