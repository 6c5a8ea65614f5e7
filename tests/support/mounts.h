// Real file systems, mounted for a test and unmounted after it: the USB
// sticks teachers carry (FAT, exFAT, NTFS, each through the FUSE driver
// Linux distributions ship), a network folder (sshfs against an sshd of the
// test's own on the loopback), and ext4 on a loop device as the control.
// Mounting needs root; POSIX only.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>
#include <vector>

enum class FileSystem { kExt4, kFat, kExfat, kNtfs, kSshfs };

// "ext4", "fat", "exfat", "ntfs", "sshfs": test names and messages.
const char* NameOf(FileSystem fs);
// For GoogleTest, which shows a test's parameter so.
void PrintTo(FileSystem fs, std::ostream* os);

// A command's exit status (as waitpid gives it, or -1 when it could not be
// started) and what it wrote.  Standard input is the null device, and the
// output goes to files, not pipes, since a FUSE driver that puts itself in
// the background keeps its descriptors.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
  bool ok() const;
};
CommandRun RunCommand(const std::vector<std::string>& argv, const std::string& scratch);

// The path of `tool` on PATH or in the system directories, or "".
std::string FindTool(const std::string& tool);

// One file system of `kind`, made fresh in `scratch` (an image file, or for
// sshfs a share on a tmpfs of the same size served by sshd), and mounted:
// once for each kind but sshfs, which is mounted twice onto the one share,
// as two computers see one network folder.
class Mounted {
 public:
  Mounted() = default;
  ~Mounted() { Unmount(); }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;

  // False with one line in `why` (the tool, device or permission missing, or
  // the mount's own complaint) when it cannot be had.
  bool Mount(FileSystem kind, const std::string& scratch, int megabytes, std::string* why);
  // Unmounts, detaches the loop device and stops sshd, whatever failed
  // before; again after the first time does nothing.
  void Unmount();

  // Where computer 0 or 1 sees the file system's root: the two mounts for
  // sshfs, the one mount twice for the others.
  const std::string& Root(int computer = 0) const { return roots_[computer]; }
  // Where the bytes are kept: the share on the server for sshfs, the mount
  // itself for the others (to fill it up, say).
  const std::string& Backing() const { return backing_; }

 private:
  bool MountImage(FileSystem kind, int megabytes, std::string* why);
  bool MountSshfs(int megabytes, std::string* why);
  bool StartSshd(std::string* why);
  // Starts a FUSE driver in the foreground, as a child of the test, and
  // waits until `mnt` is mounted.
  bool StartDriver(const std::vector<std::string>& argv, const std::string& mnt, std::string* why);
  void StartWatchdog();
  void StopWatchdog();

  std::string scratch_;
  std::vector<std::string> fuse_mounts_;    // unmounted with fusermount
  std::vector<pid_t> drivers_;              // their drivers
  std::vector<std::string> kernel_mounts_;  // unmounted with umount2
  std::string loop_device_;
  pid_t sshd_ = -1;
  int sshd_port_ = -1;
  struct Watchdog;
  Watchdog* watchdog_ = nullptr;
  std::string roots_[2];
  std::string backing_;
};

// A class folder on a fresh file system, as a test works in it: a directory
// of the mounted file system (so that nothing its root holds, such as ext4's
// lost+found, is in it), entered as the working directory.  A scratch
// directory beside it, on the ordinary disk, holds what the test keeps
// outside the file system: inputs, logs, the same session's local twin.
class ClassFolder {
 public:
  ClassFolder() = default;
  ~ClassFolder() { Leave(); }
  ClassFolder(const ClassFolder&) = delete;
  ClassFolder& operator=(const ClassFolder&) = delete;

  // False with one line saying what is missing.
  bool Enter(FileSystem fs, int megabytes, std::string* why);
  // Back to the directory the test started in; unmounts; removes the
  // scratch directory.
  void Leave();

  // The folder as computer 0 or 1 sees it (see Mounted::Root).
  std::string Dir(int computer = 0) const;
  // The folder where its bytes are kept (see Mounted::Backing).
  std::string BackingDir() const;
  const std::string& scratch() const { return scratch_; }
  // A new file in the scratch directory holding `bytes`; its path.
  std::string ScratchFile(const std::string& bytes);

 private:
  Mounted mount_;
  std::string scratch_;
  std::string old_dir_;
  int files_ = 0;
};
