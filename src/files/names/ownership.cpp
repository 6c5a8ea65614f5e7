#include "files/names/ownership.h"

namespace {

constexpr uint32_t kGroupBits = 0070;
constexpr uint32_t kOthersBits = 0007;

// Whether a file that got `got` gives nobody any access that `like`
// withholds.  Its owner is the user, or `like`'s: both may write the file
// it stands for already.
bool GrantsNoMore(const os::Info& got, const os::Info& like) {
  const uint32_t group_may =
      got.gid == like.gid ? like.mode & kGroupBits : (like.mode & kOthersBits) << 3;
  return (got.mode & kOthersBits & ~like.mode) == 0 && (got.mode & kGroupBits & ~group_may) == 0;
}

}  // namespace

bool MakeLike(os::File& f, const os::Info& like, uint32_t bits, bool umask) {
  const uint32_t me = os::UserId();
  os::Info got;
  if (!f.GetInfo(&got)) return false;
  const bool own = like.uid == me || like.uid == got.uid;
  if (me == 0 ? got.uid != like.uid || got.gid != like.gid : got.gid != like.gid) {
    if (f.SetOwner(me == 0 ? like.uid : me, like.gid)) f.GetInfo(&got);
  }
  uint32_t mode = like.mode & bits;
  if (umask && !own) mode &= ~os::CreationMask();
  if (got.gid != like.gid) mode &= ~(kGroupBits & ~((mode & kOthersBits) << 3));
  f.SetMode(mode);
  return f.GetInfo(&got) && GrantsNoMore(got, like);
}
