/*
 * Keeps the unread bytes between pos_ and end_ and refetches when Peek looks past them; once the
 * source ends or fails it is not asked again.
 */
#include "console/input.h"

#include <cstring>

#include "console/output.h"

Input::Input(Source source, void* context, Output* flush_first)
    : source_(source), context_(context), flush_first_(flush_first), data_(storage_) {}

Input::Input(std::string_view text) : data_(text.data()), end_(text.size()), ended_(true) {}

int Input::PeekSlow(std::size_t ahead) {
  if (ahead >= kMaxLookAhead) return -1;
  while (pos_ + ahead >= end_) {
    if (ended_ || !Fetch()) return -1;
  }
  return static_cast<unsigned char>(data_[pos_ + ahead]);
}

bool Input::Fetch() {
  if (source_ == nullptr) {
    ended_ = true;
    return false;
  }
  // Keep only the look-ahead, at the start of the buffer.
  if (pos_ > 0) {
    std::memmove(storage_, storage_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (flush_first_ != nullptr) flush_first_->Flush();
  // At most `ahead` bytes remain, fewer than kMaxLookAhead, so there is always room to ask for and
  // 0 can only mean the end.
  long n = source_(context_, storage_ + end_, sizeof storage_ - end_);
  if (n <= 0) {
    ended_ = true;
    failed_ = n < 0;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}
