#include "files/open_students.h"

#include "files/file_status.h"
#include "files/journal.h"
#include "text/catalog.h"

OpenStudents::~OpenStudents() {
  if (noting_) Forget();
}

void OpenStudents::Forget() {
  known::Forget();
  noting_ = false;
}

void OpenStudents::SayNotOpened(Use use) {
  switch (use) {
    case Use::kStart:
      SayUnfinished(io_, journal_.c_str());
      return;
    case Use::kLoad:
      io_.Line(text::kNoFile);
      TellNotLoaded(io_, path_.c_str(), missing_);
      return;
    case Use::kAppend:
      io_.Line(text::kAppendFailed);
      return;
    case Use::kClear:
      io_.Line(text::kClearFailed);
      return;
  }
}

void OpenStudents::SayUntrusted(Use use) {
  io_.Write(journal_.c_str());
  io_.Line(use == Use::kAppend  ? text::kUntrustedNotAppended
           : use == Use::kClear ? text::kUntrustedNotCleared
                                : text::kUntrustedIgnored);
}

bool OpenStudents::Open(Use use) {
  // A load reads the file afresh: nothing of an earlier reading counts.
  if (use == Use::kLoad) Forget();
  if (!path_.Resolve(kStudentsFile) || !JournalPathOf(path_.c_str(), &journal_)) {
    // At the start there is nothing to say: no journal can have that name.
    if (use == Use::kStart) return true;
    path_.Join(kStudentsFile, "");
    SayNotOpened(use);
    return false;
  }
  if (use == Use::kStart && !os::Exists(journal_.c_str())) return true;
  // Anything but a regular file (a directory, a pipe) counts as not opened,
  // so that no command waits on it.
  // The start and a load only read, and create nothing.
  const bool reading = use == Use::kStart || use == Use::kLoad;
  const os::Mode mode = reading ? os::Mode::kRead : os::Mode::kReadAppend;
  if (!file_.Open(path_.c_str(), mode, os::Role::kStudents)) {
    // Without a students file the start leaves a journal to the append
    // that makes the file.
    missing_ = os::LastErrorIsMissing();
    if (use == Use::kStart && missing_) return true;
    SayNotOpened(use);
    return false;
  }
  if (!file_.GetInfo(&info_) || !info_.regular) {
    file_.Close();
    SayNotOpened(use);
    return false;
  }
  LockOrWait(io_, file_, text::kStudentsBusy);
  if (use == Use::kAppend || use == Use::kClear) held_.emplace();
  if (!Settle(use)) return false;
  if (use == Use::kLoad) {
    known::Start(info_.size);
    noting_ = true;
  }
  return true;
}

bool OpenStudents::Settle(Use use) {
  // Decided under the lock: no other session of the program changes the
  // file or its journal meanwhile.
  if (!file_.GetInfo(&info_)) {
    SayNotOpened(use);
    return false;
  }
  const bool reading = use == Use::kStart || use == Use::kLoad;
  os::File writer;
  os::File* target = &file_;
  if (reading && os::Exists(journal_.c_str())) {
    // A second descriptor of the same file, which the lock covers; without
    // it (a file the user may only read) completing the append fails.
    os::Info w;
    if (writer.Open(path_.c_str(), os::Mode::kReadAppend, os::Role::kStudents) &&
        writer.GetInfo(&w) && w.device == info_.device && w.inode == info_.inode) {
      target = &writer;
    }
  }
  Settled settled;
  {
    HeldSignals hold;
    settled = SettleJournal(io_, journal_.c_str(), *target, info_);
  }
  switch (settled) {
    case Settled::kNone:
      return true;
    case Settled::kDone:
      // The file may have grown; reading starts again at its start.
      Forget();
      if (!file_.GetInfo(&info_) || !file_.Seek(0)) {
        SayNotOpened(use);
        return false;
      }
      return true;
    case Settled::kUntrusted:
      SayUntrusted(use);
      return reading;
    case Settled::kLeft:
      return reading;
  }
  return false;
}

void OpenStudents::ReadAgain() {
  if (noting_) known::Start(info_.size);
}

void OpenStudents::EndReading(bool whole, Encoding encoding) {
  os::Info after;
  if (!noting_ || !whole || !file_.GetInfo(&after)) {
    Forget();
    return;
  }
  known::Keep(info_, after, encoding);
  noting_ = false;
}
