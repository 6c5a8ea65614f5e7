/*
 * Writes the list as rows by handing WriteRows and the list's head to ReplaceFileAt, and tells the
 * user of the export once that succeeds. At start-up it follows the export's name to the real file
 * and clears a stale lock from that file's directory.
 */
#include "files/export_file.h"

#include "files/export/replace_file.h"
#include "files/locks/lock_file.h"
#include "files/names/names.h"
#include "files/names/paths.h"
#include "files/rows/row_writer.h"
#include "files/status/file_status.h"
#include "os/os.h"

namespace {

// The rows of the list whose head `context` points to.
bool WriteRows(void* context, os::File& f) {
  RowWriter out(f);
  for (const node* r = *static_cast<const node**>(context); r != nullptr; r = r->next) {
    if (!out.AddRow(*r)) return false;
  }
  return out.Finish();
}

constexpr ReplaceTexts kExportTexts = {text::kExportBusy, text::kExportFailed,
                                       text::kExportNotCreated, text::kExportInPlaceFailed};

}  // namespace

void WriteFile(Console& io, const node* head) {
  AtName at;
  // WriteRows casts the untyped context back to const node**, so this local must stay a const
  // node*.
  const node* list = head;
  if (ReplaceFileAt(io, kExportFile, os::Role::kExport, kExportTexts, WriteRows, &list, &at)) {
    TellExported(io, at.path.c_str(), head);
  }
}

void RecoverExportAtStart(Console& io) {
  AtName at;
  Path dir;
  Path lock;
  if (FollowName(kExportFile, os::Role::kExport, &at) == Refused::kNone &&
      dir.DirectoryOf(at.path.c_str()) && ReplaceLockIn(dir.c_str(), &lock)) {
    LockFile::RemoveIfStale(io, lock.c_str());
  }
}
