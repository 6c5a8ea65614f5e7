#include "files/export_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/fd.h"
#include "files/paths.h"
#include "list/row.h"

namespace {

// The permission bits the export file is to have: its own when it exists,
// else those that creating it would give.
mode_t ExportMode(bool* exists) {
  struct stat st;
  *exists = ::stat(kExportFile, &st) == 0;
  if (*exists) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteRows(int fd, const node* head) {
  RowWriter out(fd);
  for (const node* r = head; r != nullptr; r = r->next) {
    char row[kMaxRow];
    if (!out.Add(row, FormatRow(*r, row))) return false;
  }
  return out.Finish();
}

// Makes the rename durable; a failure here loses nothing already renamed.
void SyncDirectory() {
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

void WriteFile(Console& io, const node* head) {
  bool exists;
  mode_t mode = ExportMode(&exists);
  // A file its owner made read-only stays as it is, as it would for a
  // program that opened it for writing.
  if (exists && ::access(kExportFile, W_OK) != 0) {
    io.Line(text::kExportFailed);
    return;
  }
  char temp[] = "Student_information.csv.XXXXXX";
  Fd fd(::mkstemp(temp));
  if (!fd.ok()) {
    io.Line(text::kExportFailed);
    return;
  }
  bool ok = ::fchmod(fd.get(), mode) == 0 && WriteRows(fd.get(), head) && SyncFile(fd.get());
  ok = fd.Close() && ok;
  if (!ok || !RenameFile(temp, kExportFile)) {
    ::unlink(temp);
    io.Line(text::kExportFailed);
    return;
  }
  SyncDirectory();
}

void ExportCommand(Session& s) { WriteFile(s.io, s.head); }
