// Collects record rows and writes them to a file in large pieces, in GBK or
// in UTF-8.
#pragma once

#include <cstddef>

#include "base/byte_sum.h"
#include "list/node.h"
#include "os/os.h"

class RowWriter {
 public:
  // With `utf8`, each row goes out in UTF-8; its name must have a UTF-8
  // form (charset::Utf8Of), else the row fails as a write would.  With
  // `crlf`, each row ends in CR LF.  With `sum`, every byte written is added
  // to it too.
  explicit RowWriter(os::File& file, bool utf8 = false, ByteSum* sum = nullptr, bool crlf = false)
      : file_(file), utf8_(utf8), crlf_(crlf), sum_(sum) {}
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // Adds bytes, or the row of `r`; false once a write has failed (nothing
  // more is written then).
  bool Add(const char* data, std::size_t n);
  bool AddRow(const node& r);
  // Writes what is pending; false if this or any earlier write failed.
  bool Finish();
  // Bytes handed to the file so far, or pending.
  unsigned long long bytes() const { return bytes_; }
  bool wrote_any() const { return wrote_any_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  static constexpr std::size_t kWritebackEvery = 1 << 22;
  os::File& file_;
  bool utf8_;
  bool crlf_;
  ByteSum* sum_;
  std::size_t unsynced_ = 0;
  std::size_t used_ = 0;
  unsigned long long bytes_ = 0;
  bool failed_ = false;
  bool wrote_any_ = false;
  char buf_[kCapacity];
};
