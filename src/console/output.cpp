/*
 * Gathers bytes in a fixed buffer that Flush hands to the sink or, without one, appends to memory.
 */
#include "console/output.h"

#include <algorithm>
#include <cstring>

Output::Output(Sink sink, void* context) : sink_(sink), context_(context) {}

Output::Output() = default;

Output::~Output() { Flush(); }

void Output::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kCapacity) Flush();
    std::size_t n = std::min(bytes.size(), kCapacity - used_);
    std::memcpy(buf_ + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void Output::Flush() {
  if (used_ == 0) return;
  if (sink_ == nullptr) {
    memory_.append(buf_, used_);
  } else {
    ++write_calls_;
    if (!sink_(context_, buf_, used_)) failed_ = true;
  }
  // Emptied even when the sink refused the bytes; otherwise Write would loop forever on a full
  // buffer.
  used_ = 0;
}

const std::string& Output::collected() {
  Flush();
  return memory_;
}
