// The student numbers the students file held when the program last read it
// whole, its encoding, and the file's stamp then.
//
// An append must know every number of the file.  When the file still has
// the stamp of that reading (device, inode, size and both change times
// equal: the quick check rsync relies on), and that stamp was older than the
// reading by more than the stamps' resolution, the append takes the numbers
// from here instead of reading the whole file again.  They are kept as an array
// of 4 bytes a number, however they are spread, and sorted once, when an
// append first needs them so.  Memory refused while the numbers are kept
// leaves nothing known and the append reads the file, so that is never worth
// a message; memory refused for their sort fails the append, as its own
// arrays would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/students/encoding.h"
#include "os/os.h"

namespace known {

// A reading of the whole file of `file_bytes` bytes starts: what was known
// is forgotten.
void Start(uint64_t file_bytes);
// A number of the file, as the reading meets it.
void Note(int32_t id);
// The reading took the whole file, in `encoding`, between the stamps
// `before` and `after`, which must be equal for anything to be kept, at the
// time `load` (as the file system's stamps count it).  A file changed too
// shortly before the load for its stamps to tell a later change (within the
// file system's resolution of them: 2 s where they show whole seconds) is
// kept no more than one that changed during it, as git's racily clean rule
// has it.
void Keep(const os::Info& before, const os::Info& after, Encoding encoding, uint64_t load);
// The file was written, or the reading did not take it whole.
void Forget();

// The file's numbers, biased (radix.h): in file order, as the reading met
// them, until Sort puts them in ascending order, each once; and the file's
// encoding, which an append writes in.
struct Numbers {
  const uint32_t* numbers;
  std::size_t count;
  bool sorted;
  Encoding encoding;
};
// The numbers kept, when the file has `stamp` still.
bool Lookup(const os::Info& stamp, Numbers* out);
// Sorts the numbers kept, once, and updates `out`; false when memory was
// refused, and then nothing is kept any more.
bool Sort(Numbers* out);

}  // namespace known
