#include "files/export_file.h"

#include <cstring>

#include "files/guard.h"
#include "files/paths.h"
#include "files/row_writer.h"
#include "os/os.h"

namespace {

constexpr std::size_t kPath = 4096;
constexpr char kTempSuffix[] = ".tmp";

bool WriteRows(os::File& f, const node* head) {
  RowWriter out(f);
  for (const node* r = head; r != nullptr; r = r->next) {
    if (!out.AddRow(*r)) return false;
  }
  return out.Finish();
}

enum class Replaced { kDone, kFailed, kNotHere };

// Opens and locks the temporary file `temp`.  A session that held the lock
// before may have renamed this very file into place meanwhile, so the lock
// counts only while the name still leads to the file locked.
bool OpenTemp(Console& io, os::File& t, const char* temp) {
  for (int tries = 0; tries < 100; ++tries) {
    if (!t.Open(temp, os::Mode::kCreateTemp, "export-temp")) return false;
    LockOrWait(io, t, text::kExportBusy);
    os::Info mine, named;
    if (t.GetInfo(&mine) && os::Stat(temp, &named) && mine.device == named.device &&
        mine.inode == named.inode) {
      return mine.regular;
    }
    t.Close();
  }
  return false;
}

// Writes the rows to `target`'s temporary file and renames it over `target`.
// kNotHere when the file cannot be replaced for lack of permission (a
// directory the user may not write, an owner that cannot be kept).
Replaced ReplaceFile(Console& io, const node* head, const char* target, const os::Info* old) {
  char temp[kPath];
  char dir[kPath];
  std::size_t n = std::strlen(target);
  if (n + sizeof kTempSuffix > kPath || !os::DirectoryOf(target, dir, sizeof dir)) {
    return Replaced::kFailed;
  }
  std::memcpy(temp, target, n + 1);
  std::strcat(temp, kTempSuffix);  // fits: measured above

  os::File t;
  if (!OpenTemp(io, t, temp)) {
    return t.is_open() || !os::LastErrorIsPermission() ? Replaced::kFailed : Replaced::kNotHere;
  }
  HeldSignals hold;
  // The temporary file may be one a killed session left: it is reused.
  bool emptied = t.Truncate(0);
  bool owned = emptied && (old == nullptr || t.TakeOwnerAndMode(*old));
  if (!owned) {
    const bool owner_lacking = emptied && os::LastErrorIsPermission();
    t.Close();
    os::Remove(temp, "export-temp");
    return owner_lacking ? Replaced::kNotHere : Replaced::kFailed;
  }
  if (!WriteRows(t, head) || !t.Sync() || !os::Replace(temp, target, "export-temp")) {
    t.Close();
    os::Remove(temp, "export-temp");
    return Replaced::kFailed;
  }
  // The new file is in place; a failure to make its name durable loses
  // nothing that was there before.
  os::SyncDirectory(dir);
  return Replaced::kDone;
}

// Rewrites `target` through the existing file, as opening it for writing
// would: for files that must not be replaced (hard links, devices, a
// directory the user may not write).
void RewriteInPlace(Console& io, const node* head, const char* target) {
  os::File f;
  os::Info info;
  if (!f.Open(target, os::Mode::kWrite, "export") || !f.GetInfo(&info)) {
    io.Line(text::kExportFailed);
    return;
  }
  LockOrWait(io, f, text::kExportBusy);
  HeldSignals hold;
  if (info.regular && !f.Truncate(0)) {
    io.Line(text::kExportFailed);
    return;
  }
  bool ok = WriteRows(f, head) && (!info.regular || f.Sync());
  if (!f.Close() || !ok) io.Line(text::kExportInPlaceFailed);
}

}  // namespace

void WriteFile(Console& io, const node* head) {
  // A link is followed: the file it names is the one rewritten.
  char target[kPath];
  if (!os::ResolveLinks(kExportFile, target, sizeof target)) {
    io.Line(text::kExportFailed);
    return;
  }
  os::Info old;
  const bool exists = os::Stat(target, &old);
  // A file its owner made read-only stays as it is, as it would for a
  // program that opened it for writing.
  if (exists && !os::CanWrite(target)) {
    io.Line(text::kExportFailed);
    return;
  }
  if (!exists || (old.regular && old.links == 1)) {
    switch (ReplaceFile(io, head, target, exists ? &old : nullptr)) {
      case Replaced::kDone:
        return;
      case Replaced::kFailed:
        io.Line(text::kExportFailed);
        return;
      case Replaced::kNotHere:
        break;
    }
  }
  RewriteInPlace(io, head, target);
}
