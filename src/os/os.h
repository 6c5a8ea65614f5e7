// The operating system, behind one small interface: the console streams, the
// file operations of the file commands, and the process set-up around them.
// Nothing else in the program includes a system header.  Each system has one
// file that implements what differs (os_posix.cpp, os_windows.cpp); what they
// share is in shared.cpp.
//
// Every call that can fail returns false (or -1) and leaves the reason in
// LastError().  The file calls and the console writes take no memory from the
// heap.  AllocateAligned is the heap; LocaleCharset, Converter::Open and
// FullPath may take some where the system's own calls do (setting the
// locale, opening a converter, resolving a long path), and Converter::Open
// takes a few bytes on Windows for the pair it converts between.  The layer
// knows no character set of the program's: it converts as the system does,
// and gives paths back as the system's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// ---- System ----------------------------------------------------------------

// Which system the program runs on, for what its users expect there beyond
// what the calls below do: Windows' "/?" for help, and a help that names
// what came with the program in its zip instead of a manual page.
enum class System { kPosix, kWindows };
System ThisSystem();

// ---- Process ---------------------------------------------------------------

// At start-up: gives a closed standard descriptor the null device, so that no
// file the program opens takes its place, and makes a write past the file
// size limit fail instead of ending the program.
void PrepareProcess();

// The user the program acts as (its effective user id); 0 on Windows, where
// files report no owner.
uint32_t UserId();

// A number no other process can guess, for the names of new files.
uint64_t RandomWord();

// The permission bits a new file is denied (the umask); 0 on Windows.
uint32_t CreationMask();

// This process, and this computer's name (as the system calls it, "" when it
// has none), for naming who holds a lock.
uint32_t ProcessId();
bool HostName(char* out, std::size_t cap);
// Whether process `pid` of this computer is running.
bool ProcessAlive(uint32_t pid);
// The login name of user `uid` in `out`; false when it has none.
bool UserName(uint32_t uid, char* out, std::size_t cap);

// The time of day in the units and from the epoch of the file stamps
// (Info::modified): nanoseconds since 1970 on POSIX, 100 ns since 1601 on
// Windows; and how many of those units make a second.
uint64_t Now();
uint64_t StampUnitsPerSecond();
// Waits `ms` milliseconds; a signal may end the wait early.
void Pause(unsigned ms);

// Holds off the signals that end the program from outside (hang-up,
// interrupt, termination, quit) while a file is being changed; Release acts
// on any that came meanwhile.  Nests.
void HoldSignals();
void ReleaseSignals();

// `bytes` aligned to `alignment` (a power of two), from the C library's heap;
// nullptr when there is none.  Released with ReleaseAligned only.
void* AllocateAligned(std::size_t alignment, std::size_t bytes);
void ReleaseAligned(void* p);

// Tells the address checker, in a build that has one, that memory handed
// out by the record arena is not to be touched (a record given back) or may
// be again.  Nothing otherwise.
void MarkUnused(void* p, std::size_t bytes);
void MarkUsed(void* p, std::size_t bytes);

// Asks for `bytes` at `p` (aligned to 2 MiB) to be backed by huge pages where
// the system offers them: fewer page faults and TLB misses for large lists.
void AdviseHugePages(void* p, std::size_t bytes);

// ---- Console ---------------------------------------------------------------

enum class Stream { kIn, kOut, kErr };

// Up to `n` bytes from standard input: the count, 0 at the end, -1 on error.
// On a Windows console a line typed starting with Ctrl-Z is the end.
long ReadStream(Stream s, char* buf, std::size_t n);
// All `n` bytes to standard output or error, written again from where a
// short write stopped; false when the stream is gone.  A Windows console
// spoken to in UTF-16 takes UTF-16LE bytes, and an odd byte at the end waits
// for the next call.
bool WriteStream(Stream s, const char* buf, std::size_t n);
bool IsTerminal(Stream s);
// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as the C
// library names it; "" when it cannot be told.  Only LC_CTYPE is taken from
// the environment, so numbers keep the C locale's decimal point.
const char* LocaleCharset();

// Converts text between two character sets, a piece at a time.
class Converter {
 public:
  enum class Result {
    kDone,        // all of the input converted
    kFull,        // the output has no room for the next character
    kIncomplete,  // the input ends inside a character: keep it for the next piece
    kInvalid,     // the input at *used is no character of `from`, or has no form in `to`
  };

  Converter() = default;
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // False when the system cannot convert between the two.
  bool Open(const char* to, const char* from);
  bool is_open() const { return handle_ != nullptr; }
  // Converts from `in` into `out`; *used and *made say how far it got.
  Result Convert(const char* in, std::size_t n, std::size_t* used, char* out, std::size_t cap,
                 std::size_t* made);

 private:
  void* handle_ = nullptr;
};

// ---- Roles -----------------------------------------------------------------

// What a file or a stream is to the program, for the fault seam and the
// record of calls that tests keep.
enum class Role {
  kStudents,       // the students file
  kJournal,        // the journal of an append
  kExport,         // the export file, rewritten in place
  kExportTemp,     // the export's temporary file
  kExportLock,     // the export's directory, held for its lock
  kLockFile,       // a lock file, which holds between computers
  kDirectory,      // a directory: looked at, listed, or its names made durable
  kConsole,        // standard output
  kStandardError,  // standard error
  kName,           // the number drawn for the name of a new file
  kShown,          // a file named to a person (its full path, its file system)
  kSheet,          // a spreadsheet's CSV named on the command line, read or replaced
};

// The role's name as tests write it after the kind of call ("sync journal",
// "write console"): "students", "journal", "export", "export-temp",
// "export-lock", "lock-file", "directory", "console", "stderr", "name",
// "shown", "sheet".
const char* RoleName(Role role);

// ---- Files -----------------------------------------------------------------

// No mode follows a symbolic link at the last name of the path: opening one
// fails with LastErrorIsLink().
enum class Mode {
  kRead,           // existing file, reading
  kReadWrite,      // existing file, reading anywhere, writing at the end
  kReadAppend,     // reading anywhere, writing at the end; created if missing
  kWrite,          // writing from the start; created if missing, not emptied
  kWriteExisting,  // writing from the start; must exist
};

struct Info {
  bool regular = false;
  bool link = false;  // a symbolic link (on Windows a symbolic link or junction)
  uint64_t size = 0;
  uint32_t mode = 0;  // permission bits and set-id / sticky bits
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint64_t links = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  // When the content last changed, and when the content or the file's
  // attributes did, in the system's own units: equal stamps with equal
  // size, device and inode mean a file not written since.
  uint64_t modified = 0;
  uint64_t changed = 0;
};

// What the system knows an open file by: a descriptor on POSIX, a HANDLE on
// Windows.
#ifdef _WIN32
using FileHandle = void*;
inline constexpr FileHandle kNoFileHandle = nullptr;
#else
using FileHandle = int;
inline constexpr FileHandle kNoFileHandle = -1;
#endif

// An open file.  `role` names it for fault injection and for the record of
// calls (tests).
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path`, never through a symbolic link at its last name.  Anything
  // but a regular file opens (a device, a pipe) but reports regular = false
  // in GetInfo; opening never waits on a pipe.
  bool Open(const char* path, Mode mode, Role role);
  // Makes a new file at `path` for reading and writing, with permission bits
  // `mode` or fewer (the umask).  Fails, with LastErrorIsTaken(), when
  // anything at all has that name, a symbolic link included (never followed).
  bool Create(const char* path, uint32_t mode, Role role);
  // Makes a file with no name in directory `dir`, which nobody else can open;
  // LinkAs names it once it is complete.  Fails with LastErrorIsUnsupported()
  // where the file system (or the system) has no such files.
  bool CreateUnnamed(const char* dir, uint32_t mode, Role role);
  // Gives the file from CreateUnnamed the name `path`; fails with
  // LastErrorIsTaken() when the name exists already.
  bool LinkAs(const char* path);
  // Marks the file to be removed when it is closed, also by the end of the
  // process however it ends, or takes the mark back.  Windows only: false
  // elsewhere, where CreateUnnamed does as much.
  bool RemoveWhenClosed(bool remove);
  // Opens directory `dir`, for its lock only.
  bool OpenDirectory(const char* dir, Role role);
  bool is_open() const { return handle_ != kNoFileHandle; }

  long Read(char* buf, std::size_t n);                     // count, 0 at end, -1
  long ReadAt(char* buf, std::size_t n, uint64_t offset);  // the same, at `offset`
  bool WriteAll(const char* buf, std::size_t n);
  bool Sync();
  // Starts writing what has been written so far to the disk, without waiting,
  // so that a Sync later has less left to wait for.
  void StartWriteback();
  bool Truncate(uint64_t length);
  bool Seek(uint64_t offset);
  bool GetInfo(Info* info);
  // Makes the system ask the file system again for the file's size and
  // stamps, which a network file system's client may hold from before
  // another computer changed the file; what GetInfo and reads tell after
  // it is the file as it is.  Nothing on Windows, whose clients ask.
  void Refresh();
  // Gives the file owner `uid` and group `gid`; fails with a permission error
  // when the user may not (only root gives files away; a user may give a
  // group of their own).  Nothing on Windows.
  bool SetOwner(uint32_t uid, uint32_t gid);
  // Sets the permission bits (mode & 0777).  Nothing on Windows.
  bool SetMode(uint32_t mode);
  // An exclusive advisory lock for as long as the file is open.  With
  // wait = false, fails at once when another holds it.
  bool Lock(bool wait);
  // Closes and reports whether closing succeeded.
  bool Close();

 private:
  FileHandle handle_ = kNoFileHandle;
  Role role_ = Role::kStudents;
};

// The target of the symbolic link at `path` as the link holds it (relative
// to the link's directory, or absolute), zero-terminated in `out` of `cap`
// bytes: its length, or -1.  On Windows, where the system resolves links
// itself, the full path of the file the whole chain leads to, or -1 when
// that does not exist.
long ReadLink(const char* path, char* out, std::size_t cap, Role role);
// Whether `path` is absolute, so that a link's target replaces the path
// instead of being joined to its directory.
bool IsAbsolute(const char* path);
// The directory part of `path` ("." for a bare name), in `out`.
bool DirectoryOf(const char* path, char* out, std::size_t cap);
// The last name of `path`: what follows its last separator.
const char* BaseNameOf(const char* path);
// Whether `c` separates the names of a path ('/', and '\\' on Windows).
bool IsPathSeparator(char c);
// The full path of `path`, in the system's bytes, for naming a file to a
// person: from the root, the links of its directory resolved and its last
// name as it is, a link named as itself (on Windows the path is made full
// but its links are left as they are).  Where no full path can be found,
// `path` itself.  False when it does not fit `cap` bytes.
bool FullPath(const char* path, char* out, std::size_t cap);
// The character set of the system's paths: the locale's on POSIX, the ANSI
// code page ("CP1252") on Windows.
const char* PathCharset();

// The name the system gives the kind of file system `path` is on ("ext4",
// "vfat", "fuse.sshfs"; on Windows "NTFS", "exFAT"), in `out`; false when
// it cannot be told.
bool FileSystemOf(const char* path, char* out, std::size_t cap);

// What the file at `path` is, to the program the role `role`.
bool Stat(const char* path, Info* info, Role role);          // follows links
bool StatNoFollow(const char* path, Info* info, Role role);  // a link is not regular
bool Exists(const char* path, Role role);                    // does not follow links
bool CanWrite(const char* path, Role role);                  // with the effective ids
bool Remove(const char* path, Role role);
// Puts `from` in place of `to` in one step.
bool Replace(const char* from, const char* to, Role role);
// Makes the names in directory `dir` durable.  A file system that cannot
// sync a directory (EINVAL) counts as done.
bool SyncDirectory(const char* dir);
// Calls `each` with every name in directory `dir` ("." and ".." not among
// them); false when the directory cannot be read.
bool ListDirectory(const char* dir, void (*each)(void* context, const char* name), void* context,
                   Role role);

// ---- Errors ----------------------------------------------------------------

int LastError();
bool LastErrorIsPermission();  // no access, or a read-only file system
bool LastErrorIsMissing();
bool LastErrorIsBusy();         // a lock held by another
bool LastErrorIsTaken();        // a new name exists already
bool LastErrorIsUnsupported();  // the file system cannot do what was asked
bool LastErrorIsLink();         // a symbolic link where no link is followed
bool LastErrorIsNameTooLong();  // a name longer than the file system takes

// ---- Test seam ---------------------------------------------------------------

// Every call above that touches a file (those of File, and those that take a
// path or a role), and every write to standard output or error, passes
// through the hook when one is set: it sees the call and the role, and
// returns 0 to let the call go on or an error number to make it fail with,
// which the caller then meets as it would the system's (for Refresh, which
// cannot fail, a refusal skips it).  `bytes` is the size of a read or write
// (in bytes, UTF-16 ones included); a hook may shorten it (a short write) by
// storing a smaller value.  For kRandom it is the number drawn, which a hook
// may replace, so that a test knows the names of new files.
enum class Call {
  kOpen,
  kRead,
  kWrite,
  kSync,
  kTruncate,
  kLock,
  kClose,
  kRemove,
  kReplace,
  kSyncDir,
  kLink,
  kRandom,
  kConsoleWrite,
  kInfo,  // File::GetInfo
  kStat,  // Stat, StatNoFollow, Exists, CanWrite, FullPath, FileSystemOf
  kReadLink,
  kSetOwner,
  kSetMode,
  kSeek,
  kList,  // ListDirectory
  kRefresh,
  kMark,  // File::RemoveWhenClosed
};
using FaultHook = int (*)(Call call, Role role, std::size_t* bytes);
void SetFaultHook(FaultHook hook);

}  // namespace os
