#include "files/row_writer.h"

#include <cstring>

#include "list/row.h"

bool RowWriter::Add(const char* data, std::size_t n) {
  if (failed_) return false;
  if (used_ + n > kCapacity && !Finish()) return false;
  std::memcpy(buf_ + used_, data, n);
  used_ += n;
  bytes_ += n;
  return true;
}

bool RowWriter::AddRow(const node& r) {
  if (failed_) return false;
  if (used_ + kMaxRow > kCapacity && !Finish()) return false;
  std::size_t n = FormatRow(r, buf_ + used_);
  used_ += n;
  bytes_ += n;
  return true;
}

bool RowWriter::Finish() {
  if (failed_) return false;
  if (used_ > 0) {
    wrote_any_ = true;
    failed_ = !file_.WriteAll(buf_, used_);
    // Rows go to the disk while the next ones are laid out, so that the sync
    // at the end finds little left to write.
    unsynced_ += used_;
    if (!failed_ && unsynced_ >= kWritebackEvery) {
      file_.StartWriteback();
      unsynced_ = 0;
    }
    used_ = 0;
  }
  return !failed_;
}
