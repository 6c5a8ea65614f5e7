/*
 * Makes a fresh file system in a scratch directory, mounts it, and takes everything down again.
 * Mount checks permissions and tools, then goes through MountImage or MountSshfs, which record
 * each mount, driver process, server and loop device in the members as soon as it exists. Unmount
 * works from those records alone, so it can also clean up after a mount that failed halfway. FUSE
 * drivers run as children in the foreground, watched by a thread that kills them if they outlast
 * the deadline. ClassFolder wraps this with a working directory to enter and leave.
 */
#include "support/mounts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// In the child, before exec: the null device for input, `out` and `err`
// for output, and no other descriptor of the test program, which a driver
// that stays in the background would hold open.
void Redirect(const std::string& out, const std::string& err) {
  int in = open("/dev/null", O_RDONLY);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // _exit, not exit: the forked child must not flush the test program's buffers or run its exit
  // handlers.
  if (in < 0 || o < 0 || e < 0) _exit(126);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  // Also closes the three descriptors opened above, which live on as 0, 1 and 2.
  for (int fd = 3; fd < 1024; ++fd) close(fd);
}

// Replaces the child with argv, whose first entry must already be a path, as execv does not search
// PATH. Status 127 means that the exec itself failed.
[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  // Ignored signals and the signal mask survive an exec. Without this reset a tool could inherit a
  // blocked SIGTERM, and the SIGTERM that ends sshd would go unheard.
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// In the child that becomes a driver or sshd: should the test program die
// (a timeout, a signal), so does it, rather than spin or serve on its own.
void EndWithTheTest(pid_t test) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The test may have died between the fork and the prctl, and then no signal will come. A changed
  // parent shows that, so the check has to follow the prctl.
  if (getppid() != test) _exit(125);
}

std::string FirstLine(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \n");
  if (start == std::string::npos) return "(nothing said)";
  // Without a newline the length runs past the end, and substr stops at the end. "\n bad
  // option\nusage" gives "bad option".
  return text.substr(start, text.find('\n', start) - start);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  // The newline that losetup prints after the device's name would otherwise become part of the
  // path given to the driver.
  return s;
}

// Numbers the output files of RunCommand, so that commands sharing a scratch directory do not
// share files.
int output_files = 0;

// Tries `act` for up to five seconds: an unmount meets a busy file system
// while the processes that used it (a driver, an sftp server) finish.
bool Retried(const std::function<bool()>& act) {
  // 50 tries with 100 ms after each make the five seconds; the time `act` itself takes comes on
  // top.
  for (int i = 0; i < 50; ++i) {
    if (act()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// Binds to port 0, which lets the kernel choose, and reads the choice back. The port is free again
// once the socket closes, so another process can take it before the caller does. Returns -1 on
// failure.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  close(s);
  return port;
}

// Tests by really connecting, so the server sees a client that leaves at once.
bool Listening(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return up;
}

// A mounted directory lies on another device than its parent. A failed stat counts as not mounted,
// which lets StartDriver keep polling while a driver is still coming up.
bool IsMountPoint(const std::string& dir) {
  struct stat here;
  struct stat above;
  return stat(dir.c_str(), &here) == 0 && stat((dir + "/..").c_str(), &above) == 0 &&
         here.st_dev != above.st_dev;
}

// The tools each kind needs, with the Debian package of each.
struct Tool {
  const char* name;
  const char* package;
};
// Mount looks for these before it makes anything. The list includes fusermount, which only Unmount
// runs, so that a mount is not started that could not be undone.
std::vector<Tool> ToolsFor(FileSystem kind) {
  switch (kind) {
    case FileSystem::kExt4:
      return {{"mkfs.ext4", "e2fsprogs"}, {"mount", "mount"}};
    case FileSystem::kFat:
      return {{"mkfs.vfat", "dosfstools"}, {"fusefat", "fusefat"}, {"fusermount", "fuse3"}};
    case FileSystem::kExfat:
      return {{"mkfs.exfat", "exfatprogs"},
              {"losetup", "mount"},
              {"mount.exfat-fuse", "exfat-fuse"},
              {"fusermount", "fuse3"}};
    case FileSystem::kNtfs:
      return {{"mkntfs", "ntfs-3g"}, {"ntfs-3g", "ntfs-3g"}, {"fusermount", "fuse3"}};
    case FileSystem::kSshfs:
      return {{"sshd", "openssh-server"},
              {"ssh-keygen", "openssh-client"},
              {"sshfs", "sshfs"},
              {"fusermount", "fuse3"}};
  }
  return {};
}

}  // namespace

const char* NameOf(FileSystem fs) {
  switch (fs) {
    case FileSystem::kExt4:
      return "ext4";
    case FileSystem::kFat:
      return "fat";
    case FileSystem::kExfat:
      return "exfat";
    case FileSystem::kNtfs:
      return "ntfs";
    case FileSystem::kSshfs:
      return "sshfs";
  }
  return "?";
}

void PrintTo(FileSystem fs, std::ostream* os) { *os << NameOf(fs); }

// The initial -1 does not count as a normal exit, so a command that was not found is not ok.
bool CommandRun::ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string FindTool(const std::string& tool) {
  std::string dirs = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // Appended after PATH, so PATH wins. The sbin directories hold mkfs and sshd and are often not
  // on a user's PATH.
  dirs += ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string path = dirs.substr(at, end - at) + "/" + tool;
    // An empty entry is skipped: "/a::/b" tries /a and /b, and never the root directory for the
    // gap between them.
    if (end > at && access(path.c_str(), X_OK) == 0) return path;
    at = end + 1;
  }
  return "";
}

// Runs a command to its end and collects its output through two files in `scratch`. A name without
// a slash is looked up with FindTool; one with a slash is used as it stands.
CommandRun RunCommand(const std::vector<std::string>& argv, const std::string& scratch) {
  CommandRun run;
  std::vector<std::string> resolved = argv;
  if (resolved[0].find('/') == std::string::npos) resolved[0] = FindTool(resolved[0]);
  if (resolved[0].empty()) {
    run.err = argv[0] + ": not found";
    return run;
  }
  const std::string base = scratch + "/command" + std::to_string(++output_files);
  const std::string out = base + ".out", err = base + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    Redirect(out, err);
    Exec(resolved);
  }
  // A signal can interrupt the wait; reading the output then would catch the command half done.
  while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
  }
  run.out = GetFile(out).value_or("");
  run.err = GetFile(err).value_or("");
  // A process left in the background can go on writing to the removed file through its open
  // descriptor.
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

bool Mounted::Mount(FileSystem kind, const std::string& scratch, int megabytes, std::string* why) {
  scratch_ = scratch;
  if (geteuid() != 0) {
    *why = "needs root, to mount file systems";
    return false;
  }
  // ext4 is mounted by the kernel and does without the FUSE device.
  if (kind != FileSystem::kExt4 && access("/dev/fuse", R_OK | W_OK) != 0) {
    *why = "needs /dev/fuse, for FUSE file systems";
    return false;
  }
  for (const Tool& t : ToolsFor(kind)) {
    if (FindTool(t.name).empty()) {
      *why = std::string(t.name) + " is needed (Debian: " + t.package + ")";
      return false;
    }
  }
  const bool mounted =
      kind == FileSystem::kSshfs ? MountSshfs(megabytes, why) : MountImage(kind, megabytes, why);
  if (!mounted) {
    *why = std::string("cannot mount ") + NameOf(kind) + " here: " + *why;
    // A failure can come late, with the tmpfs mounted and sshd running, so whatever was recorded
    // is undone here.
    Unmount();
    return false;
  }
  StartWatchdog();
  return true;
}

bool Mounted::MountImage(FileSystem kind, int megabytes, std::string* why) {
  const std::string image = scratch_ + "/image";
  const std::string mnt = scratch_ + "/mnt";
  fs::create_directories(mnt);
  {
    int fd = open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // Sets the size without writing the blocks: 64 megabytes give 67108864 bytes. The cast comes
    // before the shift, as 2048 << 20 no longer fits an int.
    bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(megabytes) << 20) == 0;
    if (fd >= 0) close(fd);
    if (!sized) {
      *why = "no image file: " + std::string(std::strerror(errno));
      return false;
    }
  }
  std::vector<std::string> mkfs, mount;
  switch (kind) {
    case FileSystem::kExt4:
      // -F makes mkfs.ext4 accept a plain file where it expects a block device; mkntfs below takes
      // it for the same reason.
      mkfs = {"mkfs.ext4", "-q", "-F", image};
      mount = {"mount", "-o", "loop", image, mnt};
      break;
    case FileSystem::kFat:
      mkfs = {"mkfs.vfat", image};
      // -f here, and no_detach for ntfs-3g, keep the driver in the foreground, so that the pid
      // StartDriver forked stays the driver's.
      mount = {"fusefat", "-f", "-o", "rw+", image, mnt};
      break;
    case FileSystem::kExfat:
      mkfs = {"mkfs.exfat", image};
      // The mount command has to wait for the loop device, which is known only after losetup
      // below.
      break;
    case FileSystem::kNtfs:
      mkfs = {"mkntfs", "-F", "-Q", "-q", image};
      mount = {"ntfs-3g", "-o", "no_detach", image, mnt};
      break;
    case FileSystem::kSshfs:
      // Mount sends sshfs to MountSshfs; the case completes the switch.
      return false;
  }
  CommandRun made = RunCommand(mkfs, scratch_);
  if (!made.ok()) {
    *why = mkfs[0] + ": " + FirstLine(made.err + made.out);
    return false;
  }
  if (kind == FileSystem::kExfat) {
    // exfat-fuse opens a block device, not an image file.
    CommandRun loop = RunCommand({"losetup", "-f", "--show", image}, scratch_);
    if (!loop.ok()) {
      *why = "no loop device: " + FirstLine(loop.err);
      return false;
    }
    // Recorded before the driver starts, so that Unmount detaches the device even if the driver
    // fails.
    loop_device_ = Trimmed(loop.out);
    // Its one way to stay in the foreground logs every request.
    mount = {"mount.exfat-fuse", "-d", loop_device_, mnt};
  }
  // This mount command ends once the mount is made and leaves no driver to watch. Its loop device
  // goes with the unmount, so loop_device_ stays empty.
  if (kind == FileSystem::kExt4) {
    CommandRun mounted = RunCommand(mount, scratch_);
    if (!mounted.ok() || !IsMountPoint(mnt)) {
      *why = FirstLine(mounted.err + mounted.out);
      return false;
    }
    kernel_mounts_.push_back(mnt);
  } else if (!StartDriver(mount, mnt, why)) {
    return false;
  }
  roots_[0] = roots_[1] = backing_ = mnt;
  return true;
}

bool Mounted::MountSshfs(int megabytes, std::string* why) {
  const std::string share = scratch_ + "/share";
  fs::create_directories(share);
  // The limit makes the share fill up like an image of that size: 8 gives "size=8m,mode=0755".
  const std::string size = "size=" + std::to_string(megabytes) + "m,mode=0755";
  if (mount("tmpfs", share.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    *why = "no tmpfs for the share: " + std::string(std::strerror(errno));
    return false;
  }
  // Recorded at once, since every step from here on can fail and leave the tmpfs mounted.
  kernel_mounts_.push_back(share);
  backing_ = share;
  for (const char* key : {"hostkey", "userkey"}) {
    CommandRun made = RunCommand(
        {"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", scratch_ + "/" + key}, scratch_);
    if (!made.ok()) {
      *why = "ssh-keygen: " + FirstLine(made.err);
      return false;
    }
  }
  // Throws if the target exists, so each mount needs a scratch directory of its own.
  fs::copy_file(scratch_ + "/userkey.pub", scratch_ + "/authorized_keys");
  if (!StartSshd(why)) return false;
  const passwd* me = getpwuid(geteuid());
  const std::string remote =
      std::string(me != nullptr ? me->pw_name : "root") + "@127.0.0.1:" + share;
  // Two sshfs processes with separate mount points over one share, so neither sees the other's
  // writes except through the server.
  for (int computer = 0; computer < 2; ++computer) {
    const std::string mnt = scratch_ + (computer == 0 ? "/mnt" : "/mnt2");
    fs::create_directories(mnt);
    // The null device as configuration and as known hosts keeps the user's own ssh settings out;
    // the host key is new each time. BatchMode makes ssh fail where it would ask a question.
    const std::vector<std::string> sshfs = {
        "sshfs",
        "-f",
        "-F",
        "/dev/null",
        "-p",
        std::to_string(sshd_port_),
        "-o",
        "IdentityFile=" + scratch_ +
            "/userkey,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,"
            "LogLevel=ERROR",
        remote,
        mnt};
    if (!StartDriver(sshfs, mnt, why)) return false;
    roots_[computer] = mnt;
  }
  return true;
}

bool Mounted::StartSshd(std::string* why) {
  // sshd insists on being started by its absolute path, because it executes itself again.
  const std::string sshd = FindTool("sshd");
  if (access("/run/sshd", F_OK) != 0) {
    *why = "sshd needs its privilege separation directory /run/sshd";
    return false;
  }
  // Another test may take a free port first: draw again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreePort();
    const std::string config = scratch_ + "/sshd_config";
    PutFile(config, "Port " + std::to_string(port) +
                        "\n"
                        "ListenAddress 127.0.0.1\n"
                        "HostKey " +
                        scratch_ +
                        "/hostkey\n"
                        "AuthorizedKeysFile " +
                        scratch_ +
                        "/authorized_keys\n"
                        "PasswordAuthentication no\n"
                        "KbdInteractiveAuthentication no\n"
                        "PermitRootLogin yes\n"
                        "StrictModes no\n"
                        "UsePAM no\n"
                        "PidFile none\n"
                        "Subsystem sftp internal-sftp\n");
    const std::string log = scratch_ + "/sshd.log";
    // Taken before the fork: the child compares it with its parent's pid.
    const pid_t test = getpid();
    pid_t pid = fork();
    if (pid == 0) {
      EndWithTheTest(test);
      Redirect(log, log + ".err");
      // -D keeps sshd in the foreground, so that `pid` is the server to stop later.
      Exec({sshd, "-D", "-f", config, "-E", log});
    }
    using Clock = std::chrono::steady_clock;
    bool up = false;
    int status = 0;
    for (auto until = Clock::now() + 5s; Clock::now() < until && !up;) {
      // A server that has exited, over a port already taken for instance, ends the wait early and
      // leaves time for the next attempt.
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      up = Listening(port);
      if (!up) std::this_thread::sleep_for(20ms);
    }
    if (up) {
      sshd_ = pid;
      sshd_port_ = port;
      return true;
    }
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    *why = "sshd: " + FirstLine(GetFile(log).value_or("") + GetFile(log + ".err").value_or(""));
  }
  return false;
}

// The order matters: the watchdog first, so that it cannot signal a pid already reaped; the FUSE
// mounts before sshd, which sshfs still talks to; the tmpfs after sshd, which may hold files in
// it; the loop device last. Each record is cleared once handled, which makes a second call
// harmless.
void Mounted::Unmount() {
  StopWatchdog();
  for (auto m = fuse_mounts_.rbegin(); m != fuse_mounts_.rend(); ++m) {
    if (!Retried([&] { return RunCommand({"fusermount", "-u", *m}, scratch_).ok(); })) {
      // Still busy after the retries: -z detaches the mount now and lets the kernel finish when
      // the last user is gone.
      RunCommand({"fusermount", "-u", "-z", *m}, scratch_);
    }
  }
  fuse_mounts_.clear();
  // Unmounted, a driver ends by itself; one that does not is ended.
  for (pid_t pid : drivers_) {
    int status;
    // A successful try also reaps the driver, so no zombie is left.
    if (!Retried([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  drivers_.clear();
  if (sshd_ > 0) {
    kill(sshd_, SIGTERM);
    int status;
    waitpid(sshd_, &status, 0);
    sshd_ = -1;
  }
  for (auto m = kernel_mounts_.rbegin(); m != kernel_mounts_.rend(); ++m) {
    // EINVAL means that nothing is mounted there any more, which is as good as success.
    if (!Retried([&] { return umount2(m->c_str(), 0) == 0 || errno == EINVAL; })) {
      umount2(m->c_str(), MNT_DETACH);
    }
  }
  kernel_mounts_.clear();
  if (!loop_device_.empty()) {
    // Still held by a driver on its way out, the device goes when it is
    // closed.
    RunCommand({"losetup", "-d", loop_device_}, scratch_);
    loop_device_.clear();
  }
}

bool Mounted::StartDriver(const std::vector<std::string>& argv, const std::string& mnt,
                          std::string* why) {
  std::vector<std::string> resolved = argv;
  resolved[0] = FindTool(argv[0]);
  // Numbered by the drivers so far: the two sshfs mounts log to driver0.log and driver1.log.
  const std::string log = scratch_ + "/driver" + std::to_string(drivers_.size()) + ".log";
  const pid_t test = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    EndWithTheTest(test);
    Redirect(log, log);
    Exec(resolved);
  }
  // Listed before the wait, so that a driver that never mounts is ended by Unmount.
  drivers_.push_back(pid);
  using Clock = std::chrono::steady_clock;
  for (auto until = Clock::now() + 10s; Clock::now() < until;) {
    if (IsMountPoint(mnt)) {
      fuse_mounts_.push_back(mnt);
      return true;
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // Already reaped, and its pid may be given to another process, so Unmount must not wait for
      // it or kill it.
      drivers_.pop_back();
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  *why = fs::path(argv[0]).filename().string() + ": " + FirstLine(GetFile(log).value_or(""));
  return false;
}

// A driver that hangs (fusefat spins on some unlinks) would hang the test
// until CTest ends it, which leaves the mount and the spinning driver behind:
// past the deadline, the watchdog ends the drivers, so that every call on
// the file system fails at once and the test goes on to fail and unmount.
struct Mounted::Watchdog {
  std::mutex m;
  std::condition_variable done;
  // Guarded by `m`. The wait tests it, so a stop that comes before the thread waits is not lost,
  // and a spurious wakeup does not end the wait.
  bool stopped = false;
  std::thread thread;
};

void Mounted::StartWatchdog() {
  // Long runs (STUDENTS_KILLS) take what they take.
  if (drivers_.empty() || std::getenv("STUDENTS_KILLS") != nullptr) return;
  watchdog_ = new Watchdog;
  // The thread gets its own copy, since Unmount changes drivers_ on the test's thread.
  std::vector<pid_t> drivers = drivers_;
  Watchdog* w = watchdog_;
  w->thread = std::thread([w, drivers] {
    std::unique_lock<std::mutex> lock(w->m);
    // True when stopped in time, false when the 200 seconds have run out.
    if (w->done.wait_for(lock, 200s, [w] { return w->stopped; })) return;
    std::fprintf(stderr, "the file system still mounted after 200 s: its driver is ended\n");
    // The lock is still held, so StopWatchdog waits until the signals are sent. Unmount reaps the
    // drivers only after that, so these pids still belong to them.
    for (pid_t pid : drivers) kill(pid, SIGKILL);
  });
}

void Mounted::StopWatchdog() {
  if (watchdog_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(watchdog_->m);
    watchdog_->stopped = true;
  }
  watchdog_->done.notify_one();
  // The thread uses the mutex inside the watchdog, so it must have ended before the delete.
  watchdog_->thread.join();
  delete watchdog_;
  watchdog_ = nullptr;
}

bool ClassFolder::Enter(FileSystem fs, int megabytes, std::string* why) {
  // The parameter `fs` does not hide the namespace alias: a name before :: is looked up among
  // namespaces and types only.
  old_dir_ = fs::current_path().string();
  char dir[] = "/tmp/students-fs-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    *why = "no temporary directory";
    return false;
  }
  scratch_ = dir;
  // Other users' sessions enter the folder through it.
  chmod(dir, 0755);
  // scratch_ stays set on failure, so that Leave, from the destructor at the latest, removes the
  // directory.
  if (!mount_.Mount(fs, scratch_, megabytes, why)) return false;
  fs::create_directory(Dir(0));
  fs::current_path(Dir(0));
  return true;
}

void ClassFolder::Leave() {
  // An empty scratch_ means never entered or already left.
  if (scratch_.empty()) return;
  // A working directory inside the mount would keep it busy, so step out before unmounting.
  fs::current_path(old_dir_);
  mount_.Unmount();
  std::error_code ignored;
  // With an error code a file that cannot be removed does not throw, which matters as the
  // destructor comes through here.
  fs::remove_all(scratch_, ignored);
  scratch_.clear();
}

std::string ClassFolder::Dir(int computer) const { return mount_.Root(computer) + "/class"; }

std::string ClassFolder::BackingDir() const { return mount_.Backing() + "/class"; }

std::string ClassFolder::ScratchFile(const std::string& bytes) {
  const std::string path = scratch_ + "/file" + std::to_string(++files_);
  PutFile(path, bytes);
  return path;
}
