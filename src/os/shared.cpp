// What the platform files share: the names of the roles, and the parts of a
// path, in which only the separators differ.
#include <cstring>

#include "os/os.h"

namespace os {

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
    case Role::kDirectory:
      return "directory";
    case Role::kConsole:
      return "console";
    case Role::kStandardError:
      return "stderr";
    case Role::kName:
      return "name";
  }
  return "?";
}

bool DirectoryOf(const char* path, char* out, std::size_t cap) {
  const char* slash = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsPathSeparator(*p)) slash = p;
  }
  if (slash == nullptr) {
    if (cap < 2) return false;
    std::memcpy(out, ".", 2);
    return true;
  }
  std::size_t n = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (n + 1 > cap) return false;
  std::memcpy(out, path, n);
  out[n] = '\0';
  return true;
}

}  // namespace os
