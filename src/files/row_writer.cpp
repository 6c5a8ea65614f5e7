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
    used_ = 0;
  }
  return !failed_;
}
