// What the platform files share: the fault seam and the last error, the
// names of the roles, and the parts of a path, in which only the separators
// differ.
#include <cerrno>
#include <cstring>

#include "os/os.h"
#include "os/seam.h"

namespace os {

FaultHook hook = nullptr;
int last_error = 0;

// With no hook set, or when the hook answers 0, last_error keeps its old value, so it says
// something only after a call has failed.
int AskHook(Call call, Role role, std::size_t* bytes) {
  if (hook == nullptr) return 0;
  std::size_t ignored = 0;
  // The hook gets a usable pointer even when the caller passes null for `bytes`; what it writes
  // there is then dropped.
  const int err = hook(call, role, bytes != nullptr ? bytes : &ignored);
  if (err != 0) last_error = err;
  return err;
}

void SetFaultHook(FaultHook h) { hook = h; }

int LastError() { return last_error; }
// A read-only file system (EROFS) counts as a refusal too, beside the two permission errors.
bool LastErrorIsPermission() {
  return last_error == EACCES || last_error == EPERM || last_error == EROFS;
}
bool LastErrorIsMissing() { return last_error == ENOENT; }
bool LastErrorIsBusy() { return last_error == EWOULDBLOCK; }
bool LastErrorIsTaken() { return last_error == EEXIST; }

const char* RoleName(Role role) {
  switch (role) {
    case Role::kStudents:
      return "students";
    case Role::kJournal:
      return "journal";
    case Role::kExport:
      return "export";
    case Role::kExportTemp:
      return "export-temp";
    case Role::kExportLock:
      return "export-lock";
    case Role::kLockFile:
      return "lock-file";
    case Role::kDirectory:
      return "directory";
    case Role::kConsole:
      return "console";
    case Role::kStandardError:
      return "stderr";
    case Role::kName:
      return "name";
    case Role::kShown:
      return "shown";
    case Role::kSheet:
      return "sheet";
  }
  return "?";
}

// The result points into `path` and lives as long as it does. Without a separator it is the whole
// path; after a trailing one, as in "a/b/", it is empty.
const char* BaseNameOf(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsPathSeparator(*p)) base = p + 1;
  }
  return base;
}

bool DirectoryOf(const char* path, char* out, std::size_t cap) {
  const char* slash = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsPathSeparator(*p)) slash = p;
  }
  // A bare name lies in the current directory, written "." and its zero, hence the two bytes.
  if (slash == nullptr) {
    if (cap < 2) return false;
    std::memcpy(out, ".", 2);
    return true;
  }
  // A separator at the very start is the root and is kept: "/x" gives "/", while "a/b" gives "a".
  // On false, `out` is left untouched.
  std::size_t n = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (n + 1 > cap) return false;
  std::memcpy(out, path, n);
  out[n] = '\0';
  return true;
}

}  // namespace os
