#include "files/rows/row_writer.h"

#include <cstring>
#include <string_view>

#include "charset/gbk.h"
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
  // A GBK byte becomes at most three in UTF-8; a CR goes before the LF.
  const std::size_t room = (utf8_ ? 3 * kMaxRow : kMaxRow) + 1;
  if (used_ + room > kCapacity && !Finish()) return false;
  std::size_t n;
  if (utf8_) {
    char row[kMaxRow];
    if (charset::Utf8Of(std::string_view(row, FormatRow(r, row)), buf_ + used_, &n) !=
        charset::Answer::kFound) {
      failed_ = true;
      return false;
    }
  } else {
    n = FormatRow(r, buf_ + used_);
  }
  if (crlf_) {
    buf_[used_ + n - 1] = '\r';
    buf_[used_ + n++] = '\n';
  }
  used_ += n;
  bytes_ += n;
  return true;
}

bool RowWriter::Finish() {
  if (failed_) return false;
  if (used_ > 0) {
    wrote_any_ = true;
    if (sum_ != nullptr) sum_->Add(buf_, used_);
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
