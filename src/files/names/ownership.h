// A new file that stands for another (the journal for the students file, the
// export's temporary file for the export): who may read and write it is who
// may the other, never more.
#pragma once

#include <cstdint>

#include "os/os.h"

// Gives `f`, a file the user has just made, what it takes of `like`: its
// owner and group where the user may (root any; another user a group of
// theirs), and its permission bits within `bits`, without set-id or sticky
// bits; a group that is not `like`'s gets no bit that others lack.  With
// `umask`, neither a bit the user's umask denies, unless `like` is the
// user's own (or, where every file shows one owner, that owner's).  A file
// system that cannot hold owners or bits is judged by what the file got:
// false only when that gives someone access that `like` withholds, or the
// file cannot be looked at.
bool MakeLike(os::File& f, const os::Info& like, uint32_t bits, bool umask);
