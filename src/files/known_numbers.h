// The student numbers the students file held when the program last read it
// whole, its encoding, and the file's stamp then.
//
// An append must know every number of the file.  When the file still has
// the stamp of that reading (device, inode, size and both change times
// equal: the quick check rsync relies on), the append takes the numbers from
// here instead of reading the whole file again.  They are kept as a bitmap
// over their range, and only while that costs at most about a byte a
// number; numbers spread wider, or memory refused, leave nothing known and
// the append reads the file, so nothing here is ever worth a message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/encoding.h"
#include "os/os.h"

namespace known {

// A reading of the whole file starts: what was known is forgotten.
void Start();
// A number of the file, as the reading meets it.
void Note(int32_t id);
// The reading took the whole file, `rows` records in `encoding`, between the
// stamps `before` and `after`, which must be equal for anything to be kept.
void Keep(const os::Info& before, const os::Info& after, std::size_t rows, Encoding encoding);
// The file was written, or the reading did not take it whole.
void Forget();

// The bits of the file's numbers: number x is in the file when bit
// Biased(x) - low is set, for Biased(x) - low < span; and the file's
// encoding, which an append writes in.
struct Numbers {
  const uint64_t* bits;
  uint32_t low;
  uint64_t span;
  Encoding encoding;
};
// The numbers kept, when the file has `stamp` still.
bool Lookup(const os::Info& stamp, Numbers* out);

}  // namespace known
