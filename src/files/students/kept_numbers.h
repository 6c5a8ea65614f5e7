// The student numbers the students file held when the session last read it
// whole, its encoding, and the file's stamp then.
//
// An append must know every number of the file.  When the file still has
// the stamp of that reading (device, inode, size and both change times
// equal: the quick check rsync relies on), and that stamp was older than the
// reading by more than the stamps' resolution, the append takes the numbers
// from here instead of reading the whole file again.  They are kept as an array
// of 4 bytes a number, however they are spread, and sorted once, in place,
// when an append first needs them so (new_numbers.h).  Memory refused while
// the numbers are kept leaves nothing known and the append reads the file,
// so that is never worth a message.
//
// The numbers belong to a session, as its records do (list/node.h): a
// KeptNumbers that a KeptInUse makes the one in use, which a test can make
// fresh.  Without one, a process-wide one serves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/numbers/new_numbers.h"
#include "files/students/encoding.h"
#include "os/os.h"

class KeptNumbers {
 public:
  KeptNumbers() = default;
  ~KeptNumbers() { Forget(); }
  KeptNumbers(const KeptNumbers&) = delete;
  KeptNumbers& operator=(const KeptNumbers&) = delete;

  // A reading of the whole file of `file_bytes` bytes starts: what was known
  // is forgotten.
  void Start(uint64_t file_bytes);
  // A number of the file, as the reading meets it.
  void Note(int32_t id);
  // The reading took the whole file, in `encoding`, between the stamps
  // `before` and `after`, which must be equal for anything to be kept, at
  // the time `load` (as the file system's stamps count it).  A file changed
  // too shortly before the load for its stamps to tell a later change
  // (within the file system's resolution of them: 2 s where they show whole
  // seconds) is kept no more than one that changed during it, as git's
  // racily clean rule has it.
  void Keep(const os::Info& before, const os::Info& after, Encoding encoding, uint64_t load);
  // The file was written, or the reading did not take it whole.
  void Forget();

  // The numbers kept, when the file has `stamp` still, for an append to
  // decide with (and sort, once, in place), and the file's encoding, which
  // it writes in; null otherwise.
  FileNumbers* Lookup(const os::Info& stamp, Encoding* encoding);

 private:
  bool Grow(std::size_t capacity);

  FileNumbers numbers_;  // biased; in file order until an append sorts them
  std::size_t capacity_ = 0;
  bool noting_ = false;
  bool kept_ = false;
  Encoding encoding_ = Encoding::kGbk;
  os::Info stamp_;
};

// Makes `numbers` the kept numbers of the file commands for as long as it
// lives, and the one before that again after it.
class KeptInUse {
 public:
  explicit KeptInUse(KeptNumbers& numbers);
  ~KeptInUse();
  KeptInUse(const KeptInUse&) = delete;
  KeptInUse& operator=(const KeptInUse&) = delete;

 private:
  KeptNumbers* before_;
};

// The kept numbers in use.
KeptNumbers& Kept();
