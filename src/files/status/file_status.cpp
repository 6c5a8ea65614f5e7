#include "files/status/file_status.h"

#include <span>
#include <string_view>

#include "console/status.h"
#include "files/names/paths.h"
#include "list/query.h"
#include "os/os.h"

namespace {

long long Count(std::size_t n) { return static_cast<long long>(n); }

// Whether a file system of this name may lose what the program promises at
// a power cut or a stick pulled out: no journal of its own (FAT, exFAT, and
// NTFS as Linux's drivers write it), or a FUSE file system, whose syncs and
// renames are as good as its server makes them.  sshfs renames and syncs on
// the server's file system.
bool PromisesLess(std::string_view name) {
  static constexpr std::string_view kLess[] = {"vfat",  "msdos", "fat",   "exfat", "ntfs",
                                               "ntfs3", "FAT",   "FAT32", "exFAT"};
  for (std::string_view less : kLess) {
    if (name == less) return true;
  }
  return name.substr(0, 4) == "fuse" && name != "fuse.sshfs";
}

// After a command wrote the file at `path`: once a session, a line for a
// file system that promises less.
void TellFileSystem(Console& io, const char* path) {
  if (io.told.file_system_promises_less) return;
  char name[64];
  if (!os::FileSystemOf(path, name, sizeof name) || !PromisesLess(name)) return;
  io.told.file_system_promises_less = true;
  SayStatus(io, text::kStatusFileSystem, {StatusArg::Path(path), std::string_view(name)});
}

}  // namespace

void TellLoaded(Console& io, const char* path, std::size_t rows) {
  SayStatus(io, text::kStatusLoaded, {StatusArg::Path(path), Count(rows)});
}

void TellNotLoaded(Console& io, const char* path, NotLoaded why) {
  if (!StatusWanted(io)) return;
  if (why != NotLoaded::kMissing) {
    SayStatus(io, why == NotLoaded::kUnreadable ? text::kStatusNotRead : text::kStatusNothingLoaded,
              {StatusArg::Path(path)});
    return;
  }
  Path dir;
  if (!dir.DirectoryOf(path)) return;
  SayStatus(io, text::kStatusNotFound,
            {StatusArg::Path(dir.c_str()), std::string_view(BaseNameOf(path))});
}

void TellExported(Console& io, const char* path, const node* head) {
  if (!StatusWanted(io)) return;
  SayStatus(io, text::kStatusExported, {Count(Population(head)), StatusArg::Path(path)});
  TellFileSystem(io, path);
}

void TellAppended(Console& io, const char* path, const node* head, std::size_t appended,
                  const SkippedKinds& skipped) {
  if (!StatusWanted(io)) return;
  const std::size_t skipping = static_cast<std::size_t>(Population(head)) - appended;
  if (skipping == 0) {
    SayStatus(io, text::kStatusAppended, {StatusArg::Path(path), Count(appended)});
  } else if (!skipped.known) {
    SayStatus(io, text::kStatusAppendedSkipped,
              {StatusArg::Path(path), Count(appended), Count(skipping)});
  } else {
    // Each kind the append met, in one line, with what only the first fills.
    const bool same = skipped.same.count > 0;
    const bool other = skipped.changed.count > 0;
    const bool twice = skipped.repeated.count > 0;
    text::Id pieces[5] = {text::kStatusAppendedPart};
    StatusArg args[7] = {StatusArg::Path(path), Count(appended)};
    std::size_t np = 1;
    std::size_t na = 2;
    if (same) {
      pieces[np++] = text::kSkippedSame;
      args[na++] = Count(skipped.same.count);
    }
    if (other) {
      pieces[np++] = text::kSkippedChanged;
      args[na++] = Count(skipped.changed.count);
      args[na++] = StatusArg::Numbers(skipped.changed.first, skipped.changed.count);
    }
    if (twice) {
      pieces[np++] = text::kSkippedRepeated;
      args[na++] = Count(skipped.repeated.count);
      args[na++] = StatusArg::Numbers(skipped.repeated.first, skipped.repeated.count);
    }
    if (other) pieces[np++] = text::kSaveListWhole;
    SayStatus(io, std::span<const text::Id>(pieces, np), std::span<const StatusArg>(args, na));
  }
  TellFileSystem(io, path);
}

void TellCleared(Console& io, const char* path) {
  if (!StatusWanted(io)) return;
  SayStatus(io, text::kStatusCleared, {StatusArg::Path(path)});
  TellFileSystem(io, path);
}
