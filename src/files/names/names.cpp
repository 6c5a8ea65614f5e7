#include "files/names/names.h"

#include <cstdint>

#include "console/status.h"
#include "text/catalog.h"

namespace {

// As many links as the system follows in one path.
constexpr int kMostLinks = 40;
// A name whose link is swapped between following and opening is followed
// again, a few times; a name that keeps changing is refused.
constexpr int kOpenTries = 3;

bool SameFile(const os::Info& a, const os::Info& b) {
  return a.device == b.device && a.inode == b.inode;
}

Refused Failure() { return os::LastErrorIsPermission() ? Refused::kDenied : Refused::kFailed; }

// The directory the file at `at.path` is in, into at.dir.
Refused FillDirectory(AtName* at) {
  Path dir;
  if (!dir.DirectoryOf(at->path.c_str())) return Refused::kFailed;
  return os::Stat(dir.c_str(), &at->dir, os::Role::kDirectory) ? Refused::kNone : Failure();
}

// Whether the link `link` may be followed out of directory `dir`.
bool Trusted(const os::Info& link, const os::Info& dir) {
  return !IsSharedDirectory(dir) || link.uid == os::UserId() || link.uid == dir.uid;
}

// Puts the file the link at `at` names into `at`: its target, beside the link
// when relative (a bare name's target is relative to the working directory).
bool StepTo(const char* target, Path* at) {
  if (os::IsAbsolute(target) || BaseNameOf(at->c_str()) == at->c_str()) {
    return at->Join(target, "");
  }
  Path dir;
  return dir.DirectoryOf(at->c_str()) && dir.Join(dir.c_str(), "/") &&
         at->Join(dir.c_str(), target);
}

}  // namespace

Refused FollowName(const char* name, os::Role role, AtName* at) {
  at->exists = false;
  if (!at->path.Join(name, "")) return Refused::kFailed;
  // The links passed, to tell a chain that comes back from a long one.
  struct Passed {
    uint64_t device, inode;
  } passed[kMostLinks];
  for (int links = 0;; ++links) {
    os::Info here;
    if (!os::StatNoFollow(at->path.c_str(), &here, role)) {
      if (!os::LastErrorIsMissing()) return Failure();
      // Nothing there yet: its directory matters only once there is a file,
      // and may be missing too.
      at->dir = os::Info{};
      FillDirectory(at);
      return Refused::kNone;
    }
    if (!here.link) {
      at->exists = true;
      at->info = here;
      return FillDirectory(at);
    }
    // A chain is named by the name it starts at.
    for (int i = 0; i < links; ++i) {
      if (passed[i].device == here.device && passed[i].inode == here.inode) {
        return at->path.Join(name, "") ? Refused::kLinkLoop : Refused::kFailed;
      }
    }
    if (links == kMostLinks) {
      return at->path.Join(name, "") ? Refused::kTooManyLinks : Refused::kFailed;
    }
    passed[links] = {here.device, here.inode};
    const Refused dir = FillDirectory(at);
    if (dir != Refused::kNone) return dir;
    if (!Trusted(here, at->dir)) return Refused::kUntrustedLink;
    char target[Path::kCapacity];
    if (os::ReadLink(at->path.c_str(), target, sizeof target, role) < 0) return Failure();
    if (!StepTo(target, &at->path)) return Refused::kFailed;
  }
}

Refused CheckWritable(const AtName& at) {
  if (!at.exists) return Refused::kNone;
  if (!at.info.regular) return Refused::kNotRegular;
  const uint32_t me = os::UserId();
  if (IsSharedDirectory(at.dir) && at.info.uid != me && at.info.uid != at.dir.uid) {
    return Refused::kOthersFile;
  }
  return Refused::kNone;
}

Refused OpenAtName(const char* name, os::Mode mode, os::Role role, bool writing, os::File* file,
                   AtName* at) {
  for (int tries = 0; tries < kOpenTries; ++tries) {
    const Refused followed = FollowName(name, role, at);
    if (followed != Refused::kNone) return followed;
    // A device or a pipe is not even opened.
    if (at->exists && !at->info.regular) return Refused::kNotRegular;
    at->made = !at->exists;
    if (!file->Open(at->path.c_str(), mode, role)) {
      // A link put at the file's name since: followed again.
      if (os::LastErrorIsLink()) continue;
      return os::LastErrorIsMissing() ? Refused::kMissing : Failure();
    }
    // Judged by what opened, whatever the name holds meanwhile.
    os::Info opened;
    os::Info now;
    if (!file->GetInfo(&opened)) {
      file->Close();
      return Refused::kFailed;
    }
    at->info = opened;
    at->exists = true;
    const Refused kind = writing          ? CheckWritable(*at)
                         : opened.regular ? Refused::kNone
                                          : Refused::kNotRegular;
    if (kind != Refused::kNone) {
      file->Close();
      return kind;
    }
    // The file opened is the one the name leads to, so that what is kept
    // beside it (the journal) belongs to it.
    if (os::StatNoFollow(at->path.c_str(), &now, role) && !now.link && SameFile(now, opened)) {
      return Refused::kNone;
    }
    file->Close();
  }
  return Refused::kFailed;
}

void SayRefused(Console& io, Refused why, const AtName& at, Stopped stopped) {
  text::Id subject;
  switch (why) {
    case Refused::kUntrustedLink:
      subject = text::kRefusedLink;
      break;
    case Refused::kTooManyLinks:
      subject = text::kRefusedTooManyLinks;
      break;
    case Refused::kLinkLoop:
      subject = text::kRefusedLinkLoop;
      break;
    case Refused::kNotRegular:
      subject = text::kRefusedNotRegular;
      break;
    case Refused::kOthersFile:
      subject = text::kRefusedOthersFile;
      break;
    case Refused::kDenied:
      // The commands that write say so in their own words.
      if (stopped != Stopped::kLoad && stopped != Stopped::kImport) return;
      subject = text::kRefusedDenied;
      break;
    default:
      return;
  }
  if (stopped == Stopped::kLoad) {
    SayStatus(io, {subject, text::kEndListEmpty}, {StatusArg::Path(at.path.c_str())});
    return;
  }
  const text::Id end = stopped == Stopped::kAppend   ? text::kEndNotAppended
                       : stopped == Stopped::kClear  ? text::kEndNotCleared
                       : stopped == Stopped::kImport ? text::kEndNotImported
                                                     : text::kEndNotExported;
  WriteFilled(io.out, {subject, end}, {StatusArg::Name(at.path.c_str())});
  io.out.Put('\n');
}
