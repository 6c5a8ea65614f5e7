// Small helpers over POSIX file descriptors for the file commands.
#pragma once

#include <cstddef>

// Closes a descriptor when it goes out of scope, where a failure to close is
// of no interest; Close() is for where it is.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded.
  bool Close();

 private:
  int fd_;
};

// Writes all `n` bytes, retrying short writes; false on any failure.
bool WriteAll(int fd, const char* data, std::size_t n);

// fsync, ftruncate and rename, returning true on success.
bool SyncFile(int fd);
bool TruncateFile(int fd, long long length);
bool RenameFile(const char* from, const char* to);

// Test seam: the n-th write, sync, truncate, rename or close above from now
// (1 = the next one) fails with EIO; n <= 0 switches failing off.
// FileOperations() counts them since start.
void FailNthFileOperation(long n);
long FileOperations();

// Collects record rows and writes them to a descriptor in large pieces.
class RowWriter {
 public:
  explicit RowWriter(int fd) : fd_(fd) {}
  // Adds bytes; false once a write has failed (nothing more is written).
  bool Add(const char* data, std::size_t n);
  // Writes what is pending; false if this or any earlier write failed.
  bool Finish();
  bool wrote_any() const { return wrote_any_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  int fd_;
  char buf_[kCapacity];
  std::size_t used_ = 0;
  bool failed_ = false;
  bool wrote_any_ = false;
};
