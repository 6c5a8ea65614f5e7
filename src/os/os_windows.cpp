// The operating-system layer on Windows.
//
// The standard streams are used through their handles, so that pipes and
// files carry bytes as they are (no CR is added).  A real console whose
// output code page is not 936 is spoken to in UTF-16 (ReadConsoleW,
// WriteConsoleW): LocaleCharset() then says "UTF-16LE" and the terminal
// layer above converts, as it does for a UTF-8 terminal elsewhere.
#define _CRT_RAND_S
#include <malloc.h>
#include <stdlib.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "os/charset_name.h"
#include "os/os.h"
#include "os/seam.h"

namespace os {
namespace {

bool Injected(Call call, Role role, std::size_t* bytes = nullptr) {
  return AskHook(call, role, bytes) != 0;
}

// Keeps the reason as the errno value of the same meaning.
bool Fail() {
  DWORD e = GetLastError();
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      last_error = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      last_error = EACCES;
      break;
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      last_error = EWOULDBLOCK;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      last_error = ENOSPC;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      last_error = EEXIST;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      last_error = ENAMETOOLONG;
      break;
    case ERROR_CANT_RESOLVE_FILENAME:
      last_error = ELOOP;
      break;
    default:
      last_error = EIO;
  }
  return false;
}

HANDLE Handle(Stream s) {
  return GetStdHandle(s == Stream::kIn    ? STD_INPUT_HANDLE
                      : s == Stream::kOut ? STD_OUTPUT_HANDLE
                                          : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// A console spoken to in UTF-16: one whose code page is not GBK's.
bool Wide(Stream s) {
  HANDLE h = Handle(s);
  if (!IsConsole(h)) return false;
  return (s == Stream::kIn ? GetConsoleCP() : GetConsoleOutputCP()) != 936;
}

// All `n` bytes to `h`, each piece first shown to the fault hook as `call`
// on `role` (which may fail it or make it short).
bool WriteTo(HANDLE h, const char* buf, std::size_t n, Call call, Role role) {
  while (n > 0) {
    std::size_t chunk = n;
    if (Injected(call, role, &chunk)) return false;
    DWORD done = 0;
    if (!WriteFile(h, buf, static_cast<DWORD>(chunk), &done, nullptr)) return Fail();
    if (done == 0) {
      last_error = EIO;
      return false;
    }
    buf += done;
    n -= done;
  }
  return true;
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

// All `units` UTF-16 units to console `h`, each piece first shown to the
// fault hook as `role`, counted in bytes as every write is (the hook may fail
// it or make it short).  A piece ends between the halves of a surrogate pair
// only where the console stops there itself.
bool WriteConsoleUnits(HANDLE h, const wchar_t* p, std::size_t units, Role role) {
  while (units > 0) {
    std::size_t bytes = units * 2;
    if (Injected(Call::kConsoleWrite, role, &bytes)) return false;
    std::size_t take = bytes / 2 < units ? bytes / 2 : units;
    if (take == 0) take = 1;
    if (take < units && IsHighSurrogate(p[take - 1])) take = take > 1 ? take - 1 : 2;
    DWORD done = 0;
    if (!WriteConsoleW(h, p, static_cast<DWORD>(take), &done, nullptr)) return Fail();
    if (done == 0) {
      last_error = EIO;
      return false;
    }
    p += done;
    units -= done;
  }
  return true;
}

int held = 0;
volatile LONG pending = 0;  // a control event came while held

BOOL WINAPI OnControl(DWORD) {
  if (held > 0) {
    pending = 1;
    return TRUE;
  }
  return FALSE;  // the default: the process ends
}

// Half a UTF-16 unit written or read at the end of a call, kept for the next.
char out_carry[3][2];
int out_carried[3] = {0, 0, 0};

// A person at the console ends the input as Windows' C runtime reads one:
// with Ctrl-Z at the start of a line, then Enter.  The console itself hands
// the program that character (0x1A) like any other, so the rule is kept
// here.  Elsewhere on a line Ctrl-Z stays a character, as 0x1A is anywhere
// in a pipe or a file, which end by themselves.  Where a line starts is
// followed across reads, since the console gives a line longer than the
// buffer in pieces; once ended, the console stays ended, as a file does.
bool typed_line_starts = true;
bool typed_ended = false;

// How many of the `count` characters just read from the console come before
// the line that starts with Ctrl-Z, if one does; the rest of that read is
// the line's, and dropped with it.  A GBK byte and a UTF-16 unit of 0x1A or
// a line break are always those characters, never part of another.
template <typename Unit>
std::size_t BeforeTypedEnd(const Unit* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (typed_line_starts && p[i] == 0x1A) {
      typed_ended = true;
      return i;
    }
    typed_line_starts = p[i] == '\n';
  }
  return count;
}

}  // namespace

bool LastErrorIsUnsupported() { return last_error == EOPNOTSUPP; }
bool LastErrorIsLink() { return last_error == ELOOP; }
bool LastErrorIsNameTooLong() { return last_error == ENAMETOOLONG; }

System ThisSystem() { return System::kWindows; }

// ---- Process ---------------------------------------------------------------

uint32_t UserId() { return 0; }

uint64_t RandomWord() {
  // The system's random numbers (RtlGenRandom, behind rand_s): names that
  // CREATE_NEW then makes sure are new.
  unsigned int halves[2] = {0, 0};
  rand_s(&halves[0]);
  rand_s(&halves[1]);
  std::size_t drawn = static_cast<std::size_t>(uint64_t{halves[0]} << 32 | halves[1]);
  if (hook != nullptr) hook(Call::kRandom, Role::kName, &drawn);
  return drawn;
}

// Permission bits are the directory's business here.
uint32_t CreationMask() { return 0; }

uint32_t ProcessId() { return GetCurrentProcessId(); }

bool HostName(char* out, std::size_t cap) {
  DWORD n = static_cast<DWORD>(cap);
  return GetComputerNameExA(ComputerNameDnsHostname, out, &n) || Fail();
}

bool ProcessAlive(uint32_t pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // Refused: it runs, as another user.
  if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
}

// Files report no owner here (UserId).
bool UserName(uint32_t, char*, std::size_t) { return false; }

uint64_t Now() {
  FILETIME t;
  GetSystemTimePreciseAsFileTime(&t);
  return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

uint64_t StampUnitsPerSecond() { return 10000000u; }

void Pause(unsigned ms) { Sleep(ms); }

void PrepareProcess() {
  const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD id : ids) {
    HANDLE h = GetStdHandle(id);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
      HANDLE null =
          CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
      SetStdHandle(id, null);
    }
  }
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void HoldSignals() { ++held; }

void ReleaseSignals() {
  if (held == 0 || --held > 0) return;
  if (pending != 0) ExitProcess(0xC000013A);  // as Ctrl-C ends a console program
}

void* AllocateAligned(std::size_t alignment, std::size_t bytes) {
  return _aligned_malloc(bytes, alignment);
}

void ReleaseAligned(void* p) { _aligned_free(p); }

void MarkUnused(void*, std::size_t) {}
void MarkUsed(void*, std::size_t) {}

void AdviseHugePages(void*, std::size_t) {}

// ---- Console ---------------------------------------------------------------

long ReadStream(Stream s, char* buf, std::size_t n) {
  HANDLE h = Handle(s);
  const bool console = IsConsole(h);
  if (console && typed_ended) return 0;
  if (Wide(s)) {
    // UTF-16LE bytes, as the terminal layer reads them.
    if (n < 2) return 0;
    wchar_t wide[2048];
    DWORD units = 0;
    DWORD want = static_cast<DWORD>(n / 2 < 2048 ? n / 2 : 2048);
    if (!ReadConsoleW(h, wide, want, &units, nullptr)) return Fail(), -1;
    const std::size_t kept = BeforeTypedEnd(wide, units);
    std::memcpy(buf, wide, kept * 2);
    return static_cast<long>(kept * 2);
  }
  DWORD got = 0;
  if (!ReadFile(h, buf, static_cast<DWORD>(n > 1u << 30 ? 1u << 30 : n), &got, nullptr)) {
    // A pipe whose writer is gone has ended.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return Fail(), -1;
  }
  if (console) return static_cast<long>(BeforeTypedEnd(buf, got));
  return static_cast<long>(got);
}

bool WriteStream(Stream s, const char* buf, std::size_t n) {
  HANDLE h = Handle(s);
  const Role role = s == Stream::kErr ? Role::kStandardError : Role::kConsole;
  if (!Wide(s)) return WriteTo(h, buf, n, Call::kConsoleWrite, role);
  const int k = static_cast<int>(s);
  while (n > 0) {
    wchar_t wide[2048];
    std::size_t bytes = 0;
    char* to = reinterpret_cast<char*>(wide);
    if (out_carried[k] == 1) {
      to[0] = out_carry[k][0];
      bytes = 1;
      out_carried[k] = 0;
    }
    std::size_t take = n < sizeof wide - bytes ? n : sizeof wide - bytes;
    std::memcpy(to + bytes, buf, take);
    bytes += take;
    buf += take;
    n -= take;
    if (bytes % 2 == 1) {
      out_carry[k][0] = to[bytes - 1];
      out_carried[k] = 1;
      --bytes;
    }
    if (bytes > 0 && !WriteConsoleUnits(h, wide, bytes / 2, role)) return false;
  }
  return true;
}

bool IsTerminal(Stream s) { return IsConsole(Handle(s)); }

const char* LocaleCharset() {
  // The console's code page decides; GBK's is 936.  Standard error may be
  // the only stream on the console (the others redirected).
  HANDLE in = Handle(Stream::kIn);
  UINT cp = IsConsole(Handle(Stream::kOut)) || IsConsole(Handle(Stream::kErr))
                ? GetConsoleOutputCP()
            : IsConsole(in) ? GetConsoleCP()
                            : 936;
  return cp == 936 ? "CP936" : "UTF-16LE";
}

// ---- Character sets --------------------------------------------------------

namespace {

// UTF-16LE, in which the console is read and written, as a code page of its
// own: the system's calls take it as wide characters.
constexpr UINT kUtf16 = 1200;

// The code page a character set's name stands for; 0 for one the system has
// none for.  "CP1252" is how PathCharset names the ANSI code page.
UINT CodePageNamed(const char* name) {
  switch (CharsetNamed(name)) {
    case Charset::kGbk:
      return 936;
    case Charset::kGb18030:
      return 54936;
    case Charset::kUtf8:
      return CP_UTF8;
    case Charset::kUtf16Le:
      return kUtf16;
    case Charset::kAscii:
      return 20127;
    case Charset::kOther:
      break;
  }
  if ((name[0] != 'C' && name[0] != 'c') || (name[1] != 'P' && name[1] != 'p')) return 0;
  UINT cp = 0;
  const char* p = name + 2;
  for (; *p >= '0' && *p <= '9' && cp < 100000; ++p) cp = cp * 10 + static_cast<UINT>(*p - '0');
  return *p == '\0' && IsValidCodePage(cp) ? cp : 0;
}

// The wide characters of the one character at `p` of code page `cp`: their
// count (1 or 2), with its bytes in *len; 0 when the input ends inside it,
// -1 when it is none.  Told by the system alone: the shortest run of bytes
// it takes for a character.
int DecodeOne(UINT cp, const char* p, std::size_t n, wchar_t wide[2], std::size_t* len) {
  if (cp == kUtf16) {
    for (int units = 1; units <= 2; ++units) {
      if (n < 2u * static_cast<unsigned>(units)) return 0;
      std::memcpy(wide, p, 2u * static_cast<unsigned>(units));
      // One unit alone is a character, or the first half of a pair.
      if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, units, nullptr, 0, nullptr,
                              nullptr) > 0) {
        *len = 2u * static_cast<unsigned>(units);
        return units;
      }
    }
    return -1;
  }
  for (std::size_t bytes = 1; bytes <= 4; ++bytes) {
    if (bytes > n) return 0;
    const int units =
        MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, p, static_cast<int>(bytes), wide, 2);
    if (units > 0) {
      *len = bytes;
      return units;
    }
  }
  return -1;
}

// The wide characters `w` in code page `cp`: their bytes, 0 when they have
// no form there.
int EncodeOne(UINT cp, const wchar_t* w, int units, char* out, int cap) {
  if (cp == kUtf16) {
    if (2 * units > cap) return 0;
    std::memcpy(out, w, 2u * static_cast<unsigned>(units));
    return 2 * units;
  }
  if (cp == CP_UTF8 || cp == 54936) {
    return WideCharToMultiByte(cp, WC_ERR_INVALID_CHARS, w, units, out, cap, nullptr, nullptr);
  }
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, w, units, out, cap, nullptr, &lost);
  return lost ? 0 : n;
}

struct Pair {
  UINT from;
  UINT to;
};

}  // namespace

Converter::~Converter() { delete static_cast<Pair*>(handle_); }

bool Converter::Open(const char* to, const char* from) {
  const UINT t = CodePageNamed(to);
  const UINT f = CodePageNamed(from);
  if (t == 0 || f == 0) return false;
  handle_ = new (std::nothrow) Pair{f, t};
  return handle_ != nullptr;
}

Converter::Result Converter::Convert(const char* in, std::size_t n, std::size_t* used, char* out,
                                     std::size_t cap, std::size_t* made) {
  const Pair& pair = *static_cast<Pair*>(handle_);
  *used = 0;
  *made = 0;
  while (*used < n) {
    wchar_t wide[2];
    std::size_t len = 0;
    const int units = DecodeOne(pair.from, in + *used, n - *used, wide, &len);
    if (units == 0) return Result::kIncomplete;
    if (units < 0) return Result::kInvalid;
    char bytes[8];
    const int k = EncodeOne(pair.to, wide, units, bytes, sizeof bytes);
    if (k <= 0) return Result::kInvalid;
    if (*made + static_cast<std::size_t>(k) > cap) return Result::kFull;
    std::memcpy(out + *made, bytes, static_cast<std::size_t>(k));
    *made += static_cast<std::size_t>(k);
    *used += len;
  }
  return Result::kDone;
}

// ---- Files -----------------------------------------------------------------

namespace {
// A lock on one byte far past any data: the lock excludes other sessions
// without stopping this one's reads and writes of the file itself.
constexpr DWORD kLockHigh = 0x7FFFFFFF;
}  // namespace

File::~File() {
  if (handle_ != kNoFileHandle) CloseHandle(handle_);
}

namespace {

// Whether `h` is a symbolic link or a junction: reparse points that name
// another file.  Others (a file kept in the cloud, a deduplicated one) are
// files like any other, which their drivers serve.
bool NamesAnotherFile(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

}  // namespace

bool File::Open(const char* path, Mode mode, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case Mode::kRead:
      break;
    case Mode::kReadWrite:
      access = GENERIC_READ | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
      break;
    case Mode::kReadAppend:
      access = GENERIC_READ | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case Mode::kWrite:
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case Mode::kWriteExisting:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
  }
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Opened as itself first: a link is refused, not followed.
  HANDLE h = CreateFileA(path, access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const bool link = IsReparseTagNameSurrogate(tag.ReparseTag);
    CloseHandle(h);
    if (link) {
      last_error = ELOOP;
      return false;
    }
    // Opened through its driver, which the flag above would have passed by.
    h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail();
  }
  handle_ = h;
  return true;
}

// CREATE_NEW fails on any name that exists, a link included.  Permission
// bits are the directory's business here.
bool File::Create(const char* path, uint32_t, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  handle_ = h;
  return true;
}

// Windows has no files without a name: the caller makes a named one.
bool File::CreateUnnamed(const char*, uint32_t, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  last_error = EOPNOTSUPP;
  return false;
}

bool File::LinkAs(const char*) {
  if (Injected(Call::kLink, role_)) return false;
  last_error = EOPNOTSUPP;
  return false;
}

// A file marked so cannot be opened by others, and goes with the last
// handle, even when the process is terminated.
bool File::RemoveWhenClosed(bool remove) {
  if (Injected(Call::kMark, role_)) return false;
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition,
                                    sizeof disposition) ||
         Fail();
}

bool File::OpenDirectory(const char* dir, Role role) {
  role_ = role;
  if (Injected(Call::kOpen, role_)) return false;
  HANDLE h = CreateFileA(dir, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  handle_ = h;
  return true;
}

long File::Read(char* buf, std::size_t n) {
  if (Injected(Call::kRead, role_, &n)) return -1;
  DWORD got = 0;
  if (!ReadFile(handle_, buf, static_cast<DWORD>(n), &got, nullptr)) return Fail(), -1;
  return static_cast<long>(got);
}

long File::ReadAt(char* buf, std::size_t n, uint64_t offset) {
  if (Injected(Call::kRead, role_, &n)) return -1;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(handle_, buf, static_cast<DWORD>(n), &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return Fail(), -1;
  }
  return static_cast<long>(got);
}

bool File::WriteAll(const char* buf, std::size_t n) {
  return WriteTo(handle_, buf, n, Call::kWrite, role_);
}

bool File::Sync() {
  if (Injected(Call::kSync, role_)) return false;
  return FlushFileBuffers(handle_) || Fail();
}

// Windows starts writing on its own; FlushFileBuffers waits for the rest.
void File::StartWriteback() {}

bool File::Truncate(uint64_t length) {
  if (Injected(Call::kTruncate, role_)) return false;
  FILE_END_OF_FILE_INFO eof;
  eof.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return SetFileInformationByHandle(handle_, FileEndOfFileInfo, &eof, sizeof eof) || Fail();
}

bool File::Seek(uint64_t offset) {
  if (Injected(Call::kSeek, role_)) return false;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) || Fail();
}

namespace {
bool InfoOf(HANDLE h, Info* info) {
  BY_HANDLE_FILE_INFORMATION fi;
  if (!GetFileInformationByHandle(h, &fi)) return Fail();
  // A link opened as itself (StatNoFollow) is no regular file.
  info->link = NamesAnotherFile(h);
  info->regular = GetFileType(h) == FILE_TYPE_DISK &&
                  !(fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !info->link;
  info->size = (uint64_t{fi.nFileSizeHigh} << 32) | fi.nFileSizeLow;
  info->mode = (fi.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  info->uid = 0;
  info->gid = 0;
  info->links = fi.nNumberOfLinks;
  info->device = fi.dwVolumeSerialNumber;
  info->inode = (uint64_t{fi.nFileIndexHigh} << 32) | fi.nFileIndexLow;
  info->modified =
      (uint64_t{fi.ftLastWriteTime.dwHighDateTime} << 32) | fi.ftLastWriteTime.dwLowDateTime;
  FILE_BASIC_INFO basic;
  info->changed = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)
                      ? static_cast<uint64_t>(basic.ChangeTime.QuadPart)
                      : info->modified;
  return true;
}
}  // namespace

bool File::GetInfo(Info* info) {
  if (Injected(Call::kInfo, role_)) return false;
  if (GetFileType(handle_) != FILE_TYPE_DISK) {
    *info = Info{};
    return true;
  }
  return InfoOf(handle_, info);
}

void File::Refresh() { Injected(Call::kRefresh, role_); }

// Owners and permission bits are the file system's business on Windows: a
// file replaced in its directory takes that directory's rights.
bool File::SetOwner(uint32_t, uint32_t) { return !Injected(Call::kSetOwner, role_); }
bool File::SetMode(uint32_t) { return !Injected(Call::kSetMode, role_); }

bool File::Lock(bool wait) {
  if (Injected(Call::kLock, role_)) return false;
  OVERLAPPED at = {};
  at.OffsetHigh = kLockHigh;
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(handle_, flags, 0, 1, 0, &at) || Fail();
}

bool File::Close() {
  if (handle_ == kNoFileHandle) return true;
  BOOL ok = CloseHandle(handle_);
  handle_ = kNoFileHandle;
  if (Injected(Call::kClose, role_)) return false;
  return ok || Fail();
}

// ---- Paths -----------------------------------------------------------------

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Windows resolves a chain of links itself: what the link holds may be a
// path of its own kind (a volume's name), so the whole chain is followed
// by the system and the file it leads to named by its full path, beside
// which the files kept with it go.
long ReadLink(const char* path, char* out, std::size_t cap, Role role) {
  if (Injected(Call::kReadLink, role)) return -1;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(), -1;
  DWORD n = GetFinalPathNameByHandleA(h, out, static_cast<DWORD>(cap),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) Fail();
  CloseHandle(h);
  if (n == 0) return -1;
  if (n >= cap) {
    last_error = ENAMETOOLONG;
    return -1;
  }
  return static_cast<long>(n);
}

bool IsAbsolute(const char* path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return IsPathSeparator(path[0]) ||
         (letter(path[0]) && path[1] == ':' && IsPathSeparator(path[2]));
}

bool FullPath(const char* path, char* out, std::size_t cap) {
  if (Injected(Call::kStat, Role::kShown)) return false;
  char full[4096];
  const char* shown = path;
  const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n > 0 && n < sizeof full) shown = full;
  // A link resolved by its handle is named with the prefix of long paths.
  if (std::strncmp(shown, "\\\\?\\", 4) == 0) shown += 4;
  const std::size_t len = std::strlen(shown);
  if (len + 1 > cap) return false;
  std::memmove(out, shown, len + 1);
  return true;
}

const char* PathCharset() {
  static char name[16];
  std::snprintf(name, sizeof name, "CP%u", GetACP());
  return name;
}

bool FileSystemOf(const char* path, char* out, std::size_t cap) {
  if (Injected(Call::kStat, Role::kShown)) return false;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  wchar_t name[MAX_PATH + 1];
  const bool got =
      GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1);
  CloseHandle(h);
  return got && cap <= 0x7FFFFFFF &&
         WideCharToMultiByte(CP_ACP, 0, name, -1, out, static_cast<int>(cap), nullptr, nullptr) > 0;
}

bool Stat(const char* path, Info* info, Role role) {
  if (Injected(Call::kStat, role)) return false;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  bool ok = InfoOf(h, info);
  CloseHandle(h);
  return ok;
}

bool StatNoFollow(const char* path, Info* info, Role role) {
  if (Injected(Call::kStat, role)) return false;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  bool ok = InfoOf(h, info);
  CloseHandle(h);
  return ok;
}

bool Exists(const char* path, Role role) {
  return !Injected(Call::kStat, role) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool CanWrite(const char* path, Role role) {
  if (Injected(Call::kStat, role)) return false;
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_READONLY);
}

bool Remove(const char* path, Role role) {
  if (Injected(Call::kRemove, role)) return false;
  return DeleteFileA(path) || Fail();
}

bool Replace(const char* from, const char* to, Role role) {
  if (Injected(Call::kReplace, role)) return false;
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) || Fail();
}

// A rename made with write-through is durable; there is no directory to sync.
bool SyncDirectory(const char*) {
  return !Injected(Call::kSyncDir, Role::kDirectory) || last_error == EINVAL;
}

bool ListDirectory(const char* dir, void (*each)(void* context, const char* name), void* context,
                   Role role) {
  if (Injected(Call::kList, role)) return false;
  char pattern[MAX_PATH + 3];
  std::size_t n = std::strlen(dir);
  if (n + 3 > sizeof pattern) {
    last_error = ENAMETOOLONG;
    return false;
  }
  std::memcpy(pattern, dir, n);
  std::memcpy(pattern + n, "\\*", 3);
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  do {
    const char* name = found.cFileName;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) each(context, name);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return true;
}

}  // namespace os
