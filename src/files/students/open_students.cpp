#include "files/students/open_students.h"

#include "console/status.h"
#include "files/journal/journal.h"
#include "files/status/file_status.h"
#include "text/catalog.h"

namespace {

// A file replaced while the program waited for its lock is opened again, a
// few times; one that keeps being replaced is given up.
constexpr int kLockTries = 3;

Stopped StoppedFor(OpenStudents::Use use) {
  switch (use) {
    case OpenStudents::Use::kAppend:
      return Stopped::kAppend;
    case OpenStudents::Use::kClear:
      return Stopped::kClear;
    case OpenStudents::Use::kStart:
    case OpenStudents::Use::kLoad:
      break;
  }
  return Stopped::kLoad;
}

}  // namespace

OpenStudents::~OpenStudents() {
  if (noting_) Forget();
}

void OpenStudents::Forget() {
  kept_.Forget();
  noting_ = false;
}

void OpenStudents::SayNotOpened(Use use, Refused why) {
  switch (use) {
    case Use::kStart:
      SayUnfinished(io_, journal_.c_str());
      return;
    case Use::kLoad:
      io_.Line(text::kNoFile);
      if (why == Refused::kMissing || why == Refused::kFailed) {
        TellNotLoaded(io_, path(),
                      why == Refused::kMissing ? NotLoaded::kMissing : NotLoaded::kUnreadable);
      } else {
        SayRefused(io_, why, at_, Stopped::kLoad);
      }
      return;
    case Use::kAppend:
    case Use::kClear:
      if (why == Refused::kDenied || why == Refused::kFailed || why == Refused::kMissing) {
        if (use == Use::kAppend) {
          SayAppendFailed();
        } else {
          io_.Line(at_.made ? text::kClearNotCreated : text::kClearFailed);
        }
      } else {
        SayRefused(io_, why, at_, StoppedFor(use));
      }
      return;
  }
}

void OpenStudents::SayUntrusted(Use use) {
  StatusArg::Name(journal_.c_str()).WriteTo(io_.out);
  io_.Line(use == Use::kAppend  ? text::kUntrustedNotAppended
           : use == Use::kClear ? text::kUntrustedNotCleared
                                : text::kUntrustedIgnored);
}

bool OpenStudents::Open(Use use) {
  // A load reads the file afresh: nothing of an earlier reading counts.
  if (use == Use::kLoad) Forget();
  // At the start only what a killed session left is seen to (its lock file,
  // its journal); what stands at the name is for the commands to tell.
  if (use == Use::kStart) {
    Path lock;
    if (FollowName(kStudentsFile, os::Role::kStudents, &at_) != Refused::kNone) return true;
    if (CompanionOf(path(), "-lock", &lock)) LockFile::RemoveIfStale(io_, lock.c_str());
    if (!JournalPathOf(path(), &journal_) || !os::Exists(journal_.c_str(), os::Role::kJournal))
      return true;
  }
  // The start and a load only read, and create nothing; but where a journal
  // is to be completed, they write the file through the one descriptor
  // that reads it (some drivers, fusefat, refuse a second one's writes).
  const bool reading = use == Use::kStart || use == Use::kLoad;
  bool completing = use == Use::kStart;
  if (use == Use::kLoad) {
    AtName at;
    completing = FollowName(kStudentsFile, os::Role::kStudents, &at) == Refused::kNone &&
                 JournalPathOf(at.path.c_str(), &journal_) &&
                 os::Exists(journal_.c_str(), os::Role::kJournal);
  }
  Refused why = Refused::kFailed;
  for (int tries = 0; tries < kLockTries; ++tries) {
    why = Refused::kNone;
    if (completing) {
      why =
          OpenAtName(kStudentsFile, os::Mode::kReadWrite, os::Role::kStudents, true, &file_, &at_);
    }
    // A file the user may only read, or another user's in a shared
    // directory, is read only: the journal then waits for its writer.
    if (!completing || why == Refused::kDenied || why == Refused::kOthersFile) {
      why = OpenAtName(kStudentsFile, reading ? os::Mode::kRead : os::Mode::kReadAppend,
                       os::Role::kStudents, !reading, &file_, &at_);
    }
    if (why == Refused::kNone && !JournalPathOf(path(), &journal_)) why = Refused::kFailed;
    if (why != Refused::kNone) break;
    LockOrWait(io_, file_, text::kStudentsBusy);
    // Sessions on other computers, which flock does not see on a share.
    Path lock;
    if (CompanionOf(path(), "-lock", &lock)) lock_.Take(io_, lock.c_str(), text::kStudentsBusy);
    // Replaced meanwhile (an editor that saves by renaming a new file over
    // it): what was locked is no longer the students file, and what is
    // written to it would be lost.
    if (StillAtName()) break;
    why = Refused::kFailed;
    lock_.Release();
    file_.Close();
  }
  if (why != Refused::kNone) {
    file_.Close();
    // Without a students file the start leaves a journal to the append
    // that makes the file.
    if (use == Use::kStart && why == Refused::kMissing) return true;
    SayNotOpened(use, why);
    return false;
  }
  info_ = at_.info;
  if (use == Use::kAppend || use == Use::kClear) held_.emplace();
  // Reading starts at the start, wherever settling read (on Windows a read
  // at an offset moves the file's position too).
  if (!Settle(use)) return false;
  if (!file_.Seek(0)) {
    SayNotOpened(use, Refused::kFailed);
    return false;
  }
  if (use == Use::kLoad) {
    kept_.Start(info_.size);
    noting_ = true;
  }
  return true;
}

bool OpenStudents::StillAtName() {
  os::Info opened;
  os::Info named;
  return file_.GetInfo(&opened) && os::StatNoFollow(path(), &named, os::Role::kStudents) &&
         !named.link && named.device == opened.device && named.inode == opened.inode;
}

bool OpenStudents::Settle(Use use) {
  // Decided under the lock: no other session of the program changes the
  // file or its journal meanwhile.  What this computer held of the file
  // from before it was locked may be out of date (another computer's
  // session on a network share).
  file_.Refresh();
  if (!file_.GetInfo(&info_)) {
    SayNotOpened(use, Refused::kFailed);
    return false;
  }
  const bool reading = use == Use::kStart || use == Use::kLoad;
  Settled settled;
  {
    HeldSignals hold;
    settled = SettleJournal(io_, journal_.c_str(), file_, path(), info_);
  }
  switch (settled) {
    case Settled::kNone:
      return true;
    case Settled::kDone:
      // The file may have grown; reading starts again at its start.
      Forget();
      if (!file_.GetInfo(&info_)) {
        SayNotOpened(use, Refused::kFailed);
        return false;
      }
      return true;
    case Settled::kSpent:
      // Nothing of it is missing from the file; only an append needs its name.
      if (use != Use::kAppend) return true;
      SaySpentNotAppended(io_, journal_.c_str());
      return false;
    case Settled::kUntrusted:
      SayUntrusted(use);
      return reading;
    case Settled::kUnseen:
      // Whether an append was left unfinished cannot be told: a reading
      // goes on, saying the journal waits, as the file may hold a part of
      // the append; a change does not.
      if (reading) {
        SayUnfinished(io_, journal_.c_str());
      } else {
        SayNotOpened(use, Refused::kFailed);
      }
      return reading;
    case Settled::kLeft:
      return reading;
  }
  return false;
}

void OpenStudents::RemoveIfMade() {
  os::Info now;
  if (at_.made && StillAtName() && file_.GetInfo(&now) && now.size == 0) {
    os::Remove(path(), os::Role::kStudents);
  }
}

void OpenStudents::ReadAgain() {
  if (noting_) kept_.Start(info_.size);
}

void OpenStudents::EndReading(bool whole, Encoding encoding) {
  os::Info after;
  if (!noting_ || !whole || !file_.GetInfo(&after)) {
    Forget();
    return;
  }
  // The file system's clock at the load, where the lock file tells it.
  const os::Info& lock = lock_.info();
  const uint64_t load = !lock_.held()                  ? os::Now()
                        : lock.changed > lock.modified ? lock.changed
                                                       : lock.modified;
  kept_.Keep(info_, after, encoding, load);
  noting_ = false;
}
