/*
 * Makes a fresh file beside a target, either without a name or exclusively under a random one, and
 * later renames it over that target. name_ holds the name the file has now, or is empty; the
 * destructor removes whatever it still names, so Replace empties it once the rename is done. A
 * file begun with CreateUnnamed needs Name before Replace. RemoveLeftovers clears what earlier
 * exports left, known by the pattern that DrawName writes.
 */
#include "files/export/temporary_file.h"

#include <cstring>

namespace {

constexpr std::string_view kInfix = ".tmp.";
constexpr std::size_t kDigits = 16;
constexpr int kNameTries = 100;

// A new random temporary name in `dir`; a name that is taken is the
// caller's to draw again.
bool DrawName(const char* dir, Path* out) {
  char tail[sizeof kExportFile - 1 + kInfix.size() + kDigits];
  std::memcpy(tail, kExportFile, sizeof kExportFile - 1);
  char* digits = tail + sizeof kExportFile - 1;
  std::memcpy(digits, kInfix.data(), kInfix.size());
  digits += kInfix.size();
  const uint64_t word = os::RandomWord();
  for (std::size_t i = 0; i < kDigits; ++i) {
    // The highest four bits come first: i = 0 shifts by 60 and i = 15 by 0, so the 64 bits fill
    // exactly sixteen digits.
    digits[i] = "0123456789abcdef"[(word >> (60 - 4 * i)) & 15];
  }
  return out->In(dir, std::string_view(tail, sizeof tail));
}

struct LeftoverSearch {
  const char* dir;
  uint32_t own;
};

}  // namespace

TemporaryFile::~TemporaryFile() {
  // Closed before the removal, as some systems refuse to remove an open file.
  file_.Close();
  if (named()) os::Remove(name_.c_str(), os::Role::kExportTemp);
}

template <typename Make>
bool TemporaryFile::UnderNewName(Make make) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    if (!DrawName(dir_, &name_)) return false;
    if (make(name_.c_str())) return true;
    // Emptied on each failure, so that the destructor does not remove a file that something else
    // has under this name.
    name_.text[0] = '\0';
    if (!os::LastErrorIsTaken()) return false;
  }
  return false;
}

bool TemporaryFile::CreateUnnamed(uint32_t mode) {
  return file_.CreateUnnamed(dir_, mode, os::Role::kExportTemp);
}

bool TemporaryFile::CreateNamed(uint32_t mode) {
  return UnderNewName([&](const char* name) {
    if (!file_.Create(name, mode, os::Role::kExportTemp)) return false;
    // Where the system can, a kill then leaves nothing of it either.
    removed_when_closed_ = file_.RemoveWhenClosed(true);
    return true;
  });
}

bool TemporaryFile::Name() {
  return UnderNewName([&](const char* name) { return file_.LinkAs(name); });
}

bool TemporaryFile::Replace() {
  // The mark has to go before the rename, or the file would vanish from the target's place when it
  // is closed.
  if (removed_when_closed_ && !file_.RemoveWhenClosed(false)) return false;
  removed_when_closed_ = false;
  if (!os::Replace(name_.c_str(), target_, os::Role::kExportTemp)) return false;
  name_.text[0] = '\0';
  return true;
}

bool IsTemporaryName(std::string_view name) {
  const std::string_view base(kExportFile);
  if (name.size() != base.size() + kInfix.size() + kDigits) return false;
  if (name.substr(0, base.size()) != base || name.substr(base.size(), kInfix.size()) != kInfix) {
    return false;
  }
  for (char c : name.substr(base.size() + kInfix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void RemoveLeftovers(const char* dir, uint32_t own) {
  LeftoverSearch search{dir, own};
  os::ListDirectory(
      dir,
      [](void* context, const char* name) {
        const auto* in = static_cast<const LeftoverSearch*>(context);
        Path path;
        os::Info info;
        if (!IsTemporaryName(name) || !path.In(in->dir, name) ||
            !os::StatNoFollow(path.c_str(), &info, os::Role::kExportTemp)) {
          return;
        }
        if (info.regular && info.links == 1 && (info.uid == os::UserId() || info.uid == in->own)) {
          os::Remove(path.c_str(), os::Role::kExportTemp);
        }
      },
      &search, os::Role::kDirectory);
}
